// What libormid offers and needs: only names with its prefix, none shared
// with the five libraries, and only the C runtime, the mathematics and the
// thread library.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "elf_symbols.h"
#include "host_library.h"
#include "ormid/ormid.h"

namespace {

// Inspects the built library from outside: its ELF symbol and dependency lists are read from disk,
// and it is loaded next to another library to show that both resolve. A last test calls the linked
// API for its version and error messages.
TEST(ApiExports, EveryNameHasThePrefixAndNoneCollides) {
  const ormid_test::ElfDynamicInfo api = ormid_test::read_elf_dynamic_info(ORMID_LIB_API);
  ASSERT_TRUE(api.ok);
  std::set<std::string> names;
  for (const auto& s : api.exported) {
    // A search from position 0 matches only at the start, so a name with the prefix further in
    // yields npos and fails.
    EXPECT_EQ(s.name.rfind("ormid_", 0), 0u) << s.name;
    names.insert(s.name);
  }
  // Guards against an empty symbol list, which would pass the loops without checking a name.
  EXPECT_TRUE(names.count("ormid_probability_batch"));
  for (const char* path : {ormid_test::kMvtPath, ormid_test::kMvt1Path, ormid_test::kMvt2Path,
                           ormid_test::kQuadPath, ormid_test::kSobolPath}) {
    const ormid_test::ElfDynamicInfo other = ormid_test::read_elf_dynamic_info(path);
    ASSERT_TRUE(other.ok) << path;
    for (const auto& s : other.exported) EXPECT_FALSE(names.count(s.name)) << s.name << " in " << path;
  }
}

TEST(ApiExports, NeedsOnlyTheCRuntimeMathematicsAndThreads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "an instrumented build links the sanitizer runtime";
#endif
  const ormid_test::ElfDynamicInfo api = ormid_test::read_elf_dynamic_info(ORMID_LIB_API);
  ASSERT_TRUE(api.ok);
  const std::set<std::string> allowed = {"libc.so.6", "libm.so.6", "libpthread.so.0"};
  // The set is an upper bound: a library that needs fewer of these still passes.
  for (const auto& lib : api.needed) EXPECT_TRUE(allowed.count(lib)) << "needs " << lib;
}

TEST(ApiExports, LoadsBesideTheMultivariateLibrary) {
  // RTLD_NOW resolves functions at load, so a missing one fails here, and RTLD_GLOBAL puts both
  // libraries' names in one scope.
  ormid_test::HostLibrary mvt(ormid_test::kMvtPath, RTLD_NOW | RTLD_GLOBAL);
  ormid_test::HostLibrary api(ORMID_LIB_API, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_TRUE(mvt.loaded());
  ASSERT_TRUE(api.loaded());
  EXPECT_NE(api.symbol("ormid_context_create"), nullptr);
  EXPECT_NE(mvt.symbol("mvtdst_"), nullptr);
}

TEST(ApiExports, VersionAndMessages) {
  EXPECT_STREQ(ormid_version(), "0.1.0");
  std::set<std::string> messages;
  for (int code = 0; code < ORMID_ERR_COUNT; ++code) {
    const std::string m = ormid_strerror(code);
    EXPECT_FALSE(m.empty());
    // insert reports false for a text already present, so two codes cannot share a message.
    EXPECT_TRUE(messages.insert(m).second) << "message shared: " << m;
  }
  // The two codes just outside the valid range, one on each side.
  EXPECT_STREQ(ormid_strerror(-1), "unknown error code");
  EXPECT_STREQ(ormid_strerror(ORMID_ERR_COUNT), "unknown error code");
}

}  // namespace
