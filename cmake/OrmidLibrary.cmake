# Helpers shared by every library of the family.

# Compile flags for code that goes into a shipped library: no C++ runtime
# (no exceptions, RTTI or guarded statics), so the libraries depend only on
# libc and libm.
function(ormid_library_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  target_include_directories(${target} PUBLIC
    ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/include)
endfunction()

# An object library of library code.
function(ormid_object_library target)
  add_library(${target} OBJECT ${ARGN})
  ormid_library_code(${target})
endfunction()

# ormid_shared_library(<target> OUTPUT <file stem> MAP <version script>
#                      OBJECTS <object libraries...> [NO_LIBM])
# Links a shipped shared library: exports exactly the names of the version
# script, binds every internal reference inside the library (so a sibling
# library loaded with RTLD_GLOBAL cannot capture its state), and is linked by
# the C driver so that libstdc++ is never named.
function(ormid_shared_library target)
  cmake_parse_arguments(ARG "NO_LIBM" "OUTPUT;MAP" "OBJECTS" ${ARGN})
  set(objects)
  foreach(lib IN LISTS ARG_OBJECTS)
    if(TARGET ${lib})
      list(APPEND objects $<TARGET_OBJECTS:${lib}>)
    endif()
  endforeach()
  if(NOT objects)
    set(objects ${PROJECT_SOURCE_DIR}/cmake/empty.c)
  endif()
  add_library(${target} SHARED ${objects})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${ARG_OUTPUT}
    LINKER_LANGUAGE C
    LINK_DEPENDS ${ARG_MAP})
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${ARG_MAP}
    -Wl,-Bsymbolic
    -Wl,--as-needed)
  # A checked build leaves the sanitizer runtime's symbols to the program
  # that loads the library (clang links that runtime only into programs).
  if(NOT ORMID_SANITIZE AND NOT ORMID_SANITIZE_THREAD)
    target_link_options(${target} PRIVATE -Wl,--no-undefined -static-libgcc)
  endif()
  if(NOT ARG_NO_LIBM)
    target_link_libraries(${target} PRIVATE m)
  endif()
endfunction()
