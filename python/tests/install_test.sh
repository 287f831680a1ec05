#!/usr/bin/env bash
# Installs the build into a fresh prefix by the README's command and checks
# that the installed package, imported from outside the source tree with no
# hint in the environment, loads the library installed beside it.
# usage: install_test.sh BUILD_DIR WORK_DIR PYTHON PYTHON_DIR LIBDIR CMAKE CHECK_SCRIPT
set -euo pipefail
build=$1 work=$2 python=$3 pydir=$4 libdir=$5 cmake=$6 check=$7
prefix=$work/prefix
rm -rf "$work"
mkdir -p "$work"

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log"
[ -f "$prefix/$pydir/ormid/__init__.py" ] || { echo "FAILED: package not installed in $pydir"; exit 1; }
cd "$work"
env -u ORMID_LIBRARY -u PYTHONPATH PYTHONPATH="$prefix/$pydir" PYTHONDONTWRITEBYTECODE=1 \
  "$python" "$check" "$prefix/$libdir/libormid.so"
