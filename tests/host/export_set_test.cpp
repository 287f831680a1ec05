// Each library exports exactly its names (C-level, unmangled) and needs only
// the C runtime and the mathematics library.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "elf_symbols.h"
#include "host_library.h"

namespace {

using ormid_test::read_elf_dynamic_info;
using Names = std::set<std::string>;

// Names whose routines have not landed yet. They are listed in each
// library's version script already; this list must be empty once every
// routine is in place.
const Names kPending = {};

// The names of libormid-mvt2, which are also the base of the libormid-mvt list below.
const Names kMvt2 = {
    "dllqrsvnmvt", "dllmvbvt", "mvtdst_", "mvkbrv_", "mvkrsv_", "mvuni_", "mvsort_",
    "mvswap_",     "mvsswp_",  "mvlims_", "mvtdns_", "mvints_", "mvsubr_", "mvsubr_0_",
    "mvvlsb_",     "mvchnv_",  "mvchnc_", "mvspcl_", "mvphi_",  "mvphnv_", "mvstdt_",
    "mvbvt_",      "mvbvn_",   "mvbvu_",  "mvbvtc_", "mvbvtl_", "d_sign",  "ptblck_",
};

// Works on a copy of kMvt2, so a name added there is expected from both libraries.
Names mvt_names() {
  Names names = kMvt2;
  for (const char* extra : {"dllranmvt", "dllkromvt", "dllsadmvt", "dllsphmvt", "fncmvt_0_",
                            "mvtsrt_", "phinv_", "stdjac_", "stdinv_", "sphnct_"}) {
    names.insert(extra);
  }
  return names;
}

// The batch entry points carry a leading underscore here and none in libormid-mvt, so a lookup has
// to use the spelling of the library it addresses.
const Names kMvt1 = {"_dllranmvt", "_dllkromvt", "_dllsadmvt", "_dllsphmvt",
                     "d_sign",     "fncmvt_0_",  "phinv_",     "stdjac_"};

const Names kQuad = {"dllGaussMaster", "dllJacobi",      "dllLaguerre",    "GaussMaster",
                     "Jacobi",         "Laguerre",       "GaussCheck",     "dllRadauJacobi",
                     "dllLobattoJacobi", "dllHermite",   "Radau_Jacobi",   "Lobatto_Jacobi",
                     "Radau_Laguerre", "Hermite",        "Odd_Hermite",    "Even_Hermite"};

const Names kSobol = {"dllsobol"};

// One library under test: names is the exact export set, while allowed_needed is an upper bound on
// its dependencies.
struct LibraryCase {
  const char* label;
  const char* path;
  Names names;
  Names allowed_needed;
};

// libormid-sobol gets a shorter dependency list without libm, so a call into the mathematics
// library that adds this dependency fails the test.
std::vector<LibraryCase> cases() {
  const Names c_and_m = {"libc.so.6", "libm.so.6", "ld-linux-x86-64.so.2"};
  return {
      {"libormid-mvt", ormid_test::kMvtPath, mvt_names(), c_and_m},
      {"libormid-mvt1", ormid_test::kMvt1Path, kMvt1, c_and_m},
      {"libormid-mvt2", ormid_test::kMvt2Path, kMvt2, c_and_m},
      {"libormid-quad", ormid_test::kQuadPath, kQuad, c_and_m},
      {"libormid-sobol", ormid_test::kSobolPath, kSobol, {"libc.so.6", "ld-linux-x86-64.so.2"}},
  };
}

// A set drops duplicates silently, so the sizes catch a name entered twice or an extra that kMvt2
// already holds: 28 + 10 gives 38 only if all ten extras are new.
TEST(ExportSet, ListedCountsMatchTheLibraries) {
  EXPECT_EQ(mvt_names().size(), 38u);
  EXPECT_EQ(kMvt2.size(), 28u);
  EXPECT_EQ(kMvt1.size(), 8u);
}

TEST(ExportSet, EachLibraryExportsExactlyItsNames) {
  for (const LibraryCase& c : cases()) {
    SCOPED_TRACE(c.label);
    const auto info = read_elf_dynamic_info(c.path);
    // A fatal assertion leaves the whole test, so the libraries after an unreadable one are not
    // examined in that run.
    ASSERT_TRUE(info.ok) << c.path;
    Names exported;
    for (const auto& sym : info.exported) exported.insert(sym.name);
    // Pending names are not required yet. With kPending empty, expected equals c.names.
    Names expected;
    for (const auto& name : c.names) {
      if (kPending.count(name) == 0) expected.insert(name);
    }
    // Compared with c.names and not with expected, so that a pending name that is already exported
    // gets its own message and is not called unexpected.
    for (const auto& name : exported) {
      EXPECT_TRUE(c.names.count(name)) << "unexpected export " << name;
      EXPECT_EQ(kPending.count(name), 0u) << name << " has landed: remove it from kPending";
    }
    for (const auto& name : expected) EXPECT_TRUE(exported.count(name)) << "missing export " << name;
  }
}

// A host reads ptblck_ directly as memory, so its kind and its width of 4 bytes are part of the
// interface. That the name is there at all is checked by the export test, as both lists hold it.
TEST(ExportSet, EvaluationCounterIsA32BitDataObject) {
  for (const char* path : {ormid_test::kMvtPath, ormid_test::kMvt2Path}) {
    const auto info = read_elf_dynamic_info(path);
    ASSERT_TRUE(info.ok);
    for (const auto& sym : info.exported) {
      if (sym.name != "ptblck_") continue;
      EXPECT_EQ(sym.type, STT_OBJECT) << path;
      EXPECT_EQ(sym.size, 4u) << path;
    }
  }
}

TEST(ExportSet, LibrariesNeedOnlyTheCRuntimeAndMathematicsLibrary) {
  for (const LibraryCase& c : cases()) {
    SCOPED_TRACE(c.label);
    const auto info = read_elf_dynamic_info(c.path);
    ASSERT_TRUE(info.ok);
    // Needing fewer libraries than allowed passes; only an extra one fails.
    for (const auto& lib : info.needed) EXPECT_TRUE(c.allowed_needed.count(lib)) << "needs " << lib;
  }
}

TEST(ExportSet, EveryLibraryLoadsOnItsOwn) {
  for (const LibraryCase& c : cases()) {
    ormid_test::HostLibrary lib(c.path);
    // The message, and with it dlerror(), is evaluated only when the expectation fails.
    EXPECT_TRUE(lib.loaded()) << c.label << ": " << dlerror();
  }
}

}  // namespace
