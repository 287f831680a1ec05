#!/usr/bin/env bash
# R CMD check of the R package against a built libormid, in a work folder
# (the sources are never written to). Fails on any ERROR or WARNING of the
# check; prints the check's summary either way. Exit 77: R or testthat is
# not installed (the test is skipped).
#
# usage: check-package.sh LIBRARY_FOLDER SOURCE_DIR WORK_DIR [PYTHON]
set -euo pipefail
library_dir=$1 source_dir=$2 work=$3 python=${4:-/usr/bin/python3}

if ! command -v R >/dev/null 2>&1; then
  echo "R is not installed: the R package is not checked"
  exit 77
fi
if ! Rscript -e 'quit(status = !requireNamespace("testthat", quietly = TRUE))' >/dev/null 2>&1; then
  echo "the R package testthat is not installed: the R package is not checked"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/library"
cp -r "$source_dir/r" "$work/package"
rm -f "$work/package/tools/libormid-location"
(cd "$work/package" && ./cleanup)
export ORMID_LIBRARY="$library_dir" ORMID_INCLUDE="$source_dir/include"
# The bit-identity test runs the Python package on the same library.
export ORMID_PYTHON="$python" ORMID_PYTHON_PACKAGE="$source_dir/python"
# The package is installed first: it builds its own vignette, and the
# check finds it installed instead of asking a repository for it.
export R_LIBS="$work/library"
# R CMD check looks up every package's dependencies in the repositories of
# the option repos (a CRAN mirror on Debian): an empty local repository
# keeps the check off the network.
mkdir -p "$work/repository/src/contrib"
: > "$work/repository/src/contrib/PACKAGES"
echo "options(repos = c(CRAN = \"file://$work/repository\"))" > "$work/profile.R"
export R_PROFILE_USER="$work/profile.R"
cd "$work"
show_failure() { echo "== $1 failed:"; tail -n 60 "$2"; exit 1; }
R CMD INSTALL --library="$work/library" package > install.log 2>&1 || show_failure install install.log
R CMD build package > build.log 2>&1 || show_failure "R CMD build" build.log
tarball=$(ls ormid_*.tar.gz)
R CMD check --no-manual "$tarball" > check.log 2>&1 || true
log=ormid.Rcheck/00check.log
[ -f "$log" ] || show_failure "R CMD check" check.log
echo "== R CMD check summary"
grep -E "\.\.\. (NOTE|WARNING|ERROR)" "$log" || true
status=$(grep -E "^Status:" "$log" || echo "Status: unknown")
echo "$status"
if echo "$status" | grep -qE "ERROR|WARNING|unknown"; then
  echo "== check log:"
  cat "$log"
  for out in ormid.Rcheck/tests/*.Rout.fail; do [ -f "$out" ] && tail -n 80 "$out"; done
  exit 1
fi
