// Reads what a shared library offers and needs, straight from its ELF file:
// the defined global symbols of the dynamic symbol table and the DT_NEEDED
// entries of the dynamic section.
#ifndef ORMID_TESTS_ELF_SYMBOLS_H
#define ORMID_TESTS_ELF_SYMBOLS_H

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace ormid_test {

struct DynamicSymbol {
  std::string name;
  unsigned char type;  // STT_FUNC, STT_OBJECT, ...
  unsigned long size;
};

struct ElfDynamicInfo {
  // Stays false when the file cannot be read, is too short, is not 64-bit ELF or has a section
  // table running past its end; both lists are then empty.
  bool ok = false;
  std::vector<DynamicSymbol> exported;  // defined, global or weak
  std::set<std::string> needed;         // DT_NEEDED
};

inline ElfDynamicInfo read_elf_dynamic_info(const std::string& path) {
  ElfDynamicInfo info;
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from parsing as a function declaration. An unopenable file
  // yields no bytes, which the size check below turns away.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(Elf64_Ehdr)) return info;
  Elf64_Ehdr eh;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return info;
  if (eh.e_shoff + static_cast<size_t>(eh.e_shnum) * sizeof(Elf64_Shdr) > bytes.size()) return info;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), bytes.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
  // Names are NUL-terminated within the string table, so the offset alone fixes where one ends.
  auto string_at = [&](const Elf64_Shdr& strtab, size_t offset) {
    return std::string(bytes.data() + strtab.sh_offset + offset);
  };
  for (const Elf64_Shdr& sh : sections) {
    if (sh.sh_type == SHT_DYNSYM) {
      // sh_link is the index of the string table holding this section's names; at() throws if
      // there is no such section.
      const Elf64_Shdr& strtab = sections.at(sh.sh_link);
      const size_t count = sh.sh_size / sizeof(Elf64_Sym);
      for (size_t i = 0; i < count; ++i) {
        Elf64_Sym sym;
        // Copied out because the char buffer promises no alignment for the struct. With 24-byte
        // entries, a 72-byte table gives i = 0, 1, 2 at offsets 0, 24, 48.
        std::memcpy(&sym, bytes.data() + sh.sh_offset + i * sizeof sym, sizeof sym);
        const unsigned bind = ELF64_ST_BIND(sym.st_info);
        // Undefined entries are imports, or the reserved null symbol at index 0; local symbols are
        // not offered to other libraries.
        if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
        info.exported.push_back({string_at(strtab, sym.st_name),
                                 static_cast<unsigned char>(ELF64_ST_TYPE(sym.st_info)),
                                 static_cast<unsigned long>(sym.st_size)});
      }
    }
    if (sh.sh_type == SHT_DYNAMIC) {
      const Elf64_Shdr& strtab = sections.at(sh.sh_link);
      const size_t count = sh.sh_size / sizeof(Elf64_Dyn);
      for (size_t i = 0; i < count; ++i) {
        Elf64_Dyn dyn;
        std::memcpy(&dyn, bytes.data() + sh.sh_offset + i * sizeof dyn, sizeof dyn);
        if (dyn.d_tag == DT_NEEDED) info.needed.insert(string_at(strtab, dyn.d_un.d_val));
      }
    }
  }
  // Also reached without any dynamic section, so ok with empty lists is a valid result.
  info.ok = true;
  return info;
}

}  // namespace ormid_test

#endif
