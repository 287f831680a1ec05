#!/usr/bin/env bash
# Installs the build into a staging folder, checks what landed there, runs
# the installed ormid, and builds a small consumer against the staged
# package twice: with find_package and with pkg-config.
# usage: install_test.sh BUILD_DIR SOURCE_DIR WORK_DIR C_COMPILER CMAKE LIBDIR
set -euo pipefail
build=$1 source=$2 work=$3 cc=$4 cmake=$5 libdir=$6
stage=$work/stage
rm -rf "$work"
mkdir -p "$work"

fail() { echo "FAILED: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$stage" > "$work/install.log"

for file in bin/ormid include/ormid/batch.h include/ormid/lattice.h include/ormid/classic.h \
    include/ormid/spherical.h include/ormid/quad.h include/ormid/sobol.h include/ormid/ormid.h \
    "$libdir"/cmake/ormid/ormid-config.cmake "$libdir"/cmake/ormid/ormid-config-version.cmake \
    "$libdir"/cmake/ormid/ormidTargets.cmake; do
  [ -f "$stage/$file" ] || fail "$file was not installed"
done
for name in mvt mvt1 mvt2 quad sobol; do
  [ -f "$stage/$libdir/libormid-$name.so" ] || fail "libormid-$name.so was not installed"
  [ -f "$stage/$libdir/pkgconfig/ormid-$name.pc" ] || fail "ormid-$name.pc was not installed"
done
[ -f "$stage/$libdir/libormid.so" ] || fail "libormid.so was not installed"
[ -f "$stage/$libdir/pkgconfig/ormid.pc" ] || fail "ormid.pc was not installed"

# The installed program uses the installed libraries, found next to it.
demo=$(env -u ORMID_LIB_DIR "$stage/bin/ormid" demo)
grep -qF "$stage/bin/../$libdir/libormid-mvt.so" <<<"$demo" || fail "ormid demo did not use the staged libraries: $demo"
value=$(env -u ORMID_LIB_DIR "$stage/bin/ormid" bvn --lower -inf,-inf --upper 0,0 --corr 0.5)
[[ $value == 0.33333333333333* ]] || fail "installed ormid bvn gave $value"

expected="bvn 0.333333333333
jacobi 0.211324865405 0.788675134595 0.500000000000 0.500000000000
sobol 0.5 0.5
ormid @PROJECT_VERSION@ 0.5"

# find_package(ormid)
"$cmake" -S "$source/tests/install/consumer" -B "$work/consumer-cmake" \
  -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_C_COMPILER="$cc" > "$work/consumer-cmake.log" \
  || fail "configuring the find_package consumer: $(cat "$work/consumer-cmake.log")"
"$cmake" --build "$work/consumer-cmake" > "$work/consumer-build.log" \
  || fail "building the find_package consumer: $(cat "$work/consumer-build.log")"
out=$("$work/consumer-cmake/ormid-consumer")
[ "$out" = "$expected" ] || fail "find_package consumer printed: $out"
echo "find_package consumer: ok"

# pkg-config
if ! command -v pkg-config > /dev/null; then
  echo "SKIPPED: pkg-config is not installed (the find_package consumer passed)"
  exit 77
fi
export PKG_CONFIG_PATH="$stage/$libdir/pkgconfig"
version=$(pkg-config --modversion ormid-mvt)
[ "$version" = "@PROJECT_VERSION@" ] || fail "pkg-config version $version"
flags=$(pkg-config --cflags --libs ormid-mvt ormid-quad ormid-sobol ormid)
# shellcheck disable=SC2086
"$cc" "$source/tests/install/consumer/consumer.c" $flags -o "$work/consumer-pkg-config" \
  || fail "building the pkg-config consumer with $flags"
out=$(LD_LIBRARY_PATH="$stage/$libdir" "$work/consumer-pkg-config")
[ "$out" = "$expected" ] || fail "pkg-config consumer printed: $out"
echo "pkg-config consumer: ok"
