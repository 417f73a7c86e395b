#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs every test there. The build is clang's, with the precompiled
# headers (cmake/Precompile.cmake): the Qt and test headers are parsed once a
# kind of target instead of once a source, which makes it a quarter of a GCC
# build's time; the tests' own GCC build is scripts/test.sh. A report ends
# the process that made it, so the test fails and its output shows the
# report. Reports inside libraries that are not ours are suppressed by the
# files in scripts/sanitizers/, each entry with its reason; a check that has
# no suppression by stack is switched off only in the programs named below.
# Usage: scripts/sanitize.sh [--target NAME]... [ctest arguments]
#   --target NAME  builds only NAME and what it needs (without, everything);
#                  a test executable named so (test_common) runs its suites,
#                  and only the suites of the executables named run.
# Extra arguments go to ctest (-R NAME runs some tests).
# ROVANA_JOBS sets the number of parallel build jobs and tests (default: the
# processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
folders=()
while [ $# -ge 2 ] && [ "$1" = --target ]; do
  targets+=(--target "$2")
  case "$2" in
  test_*) folders+=("${2#test_}") ;;
  esac
  shift 2
done
if [ ${#targets[@]} -gt 0 ]; then
  # The tests read the staged program folder's resources, which only the
  # programs depend on.
  targets+=(--target stage_resources)
fi
# clang's sanitizer runtimes come in a package of their own, which clang only
# recommends.
scripts/install-deps.sh clang libclang-rt-14-dev
jobs="${ROVANA_JOBS:-$(nproc)}"
# Named on its own, as GCC's "undefined" leaves it out: the conversion of a
# floating-point value that no integer type holds; parsed numbers are
# converted so.
sanitize="-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer"
# -O1 and line tables: the build takes half as long, and reports still name
# the file and line. The standard library's bounds checks and Qt's
# assertions, which NDEBUG would leave out, are on as well.
optimize="-O1 -g1 -DNDEBUG -D_GLIBCXX_ASSERTIONS -DQT_FORCE_ASSERTS"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# Configured every time, so that a change of the flags above reaches a
# build folder made before it; one that GCC built is begun anew, since a
# folder keeps its compiler.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVANA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DROVANA_PCH=ON \
  "-DCMAKE_CXX_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimize" "-DCMAKE_EXE_LINKER_FLAGS=$sanitize" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$sanitize" "-DCMAKE_MODULE_LINKER_FLAGS=$sanitize" "${launcher[@]}" >/dev/null
# The test discovery at the end of each link runs the executable: it must not
# stop on a leak report of a library's start-up.
export ASAN_OPTIONS="detect_leaks=0"
cmake --build build-asan --parallel "$jobs" "${targets[@]}"

here="$(pwd)/scripts/sanitizers"
# Options for single programs, read by the programs of that name (%b) only.
# Chromium inside Qt WebEngine frees an object of 88 bytes with the sized
# delete of a 24-byte type when a page is discarded
# (WebContentsAdapter::discard), and AddressSanitizer has no suppression by
# stack for that check: it is off only in the two programs of the run that
# start the real web engine, the program itself (the staged-program tests)
# and test_ticker (the tool's HTML window); every other program keeps it.
options="$(pwd)/build-asan/sanitizer-options"
mkdir -p "$options"
for program in Rovana test_ticker; do
  echo "new_delete_type_mismatch=0" >"$options/$program"
done
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:strict_string_checks=0:check_initialization_order=1:include_if_exists=$options/%b"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
select=()
if [ ${#folders[@]} -gt 0 ]; then
  select=(-R "^($(
    IFS='|'
    echo "${folders[*]}"
  ))/")
fi
cd build-asan
ctest --output-on-failure --parallel "$jobs" --timeout 900 "${select[@]}" "$@"
