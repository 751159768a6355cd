#!/usr/bin/env bash
# What keeps ./test honest: scripts/build applies its options to a folder configured before,
# scripts/run-tests fails a build folder without tests, and a test whose peer is missing fails
# under FAHUO_REQUIRE_PEERS instead of passing as skipped.
#   test-rigour.sh SOURCE-DIR TEST-PROGRAM-WITH-A-PEER TEST-FUNCTION
set -euo pipefail
top=$1
peer_test=$2
peer_function=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 1. scripts/build on a folder that already has build.ninja configures it again with the options
# given. A stand-in cmake records its calls; ninja is never reached.
mkdir -p "$work/bin" "$work/built"
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "$*" >>"$CMAKE_CALLS"
STUB
chmod +x "$work/bin/cmake"
touch "$work/built/build.ninja"
export CMAKE_CALLS=$work/calls
PATH="$work/bin:$PATH" "$top/scripts/build" "$work/built" -DFAHUO_SANITIZE=ON -DFAHUO_TEST_SET=core
if ! grep -q -- "-B $work/built -G Ninja -DFAHUO_SANITIZE=ON -DFAHUO_TEST_SET=core" "$work/calls"; then
  fail "scripts/build did not apply its options to an existing build folder:"
  cat "$work/calls"
fi
grep -q -- "--build $work/built" "$work/calls" || fail "scripts/build did not build"

# 2. scripts/run-tests: a folder without tests fails, one with a passing test passes.
mkdir -p "$work/none" "$work/one"
: >"$work/none/CTestTestfile.cmake"
echo 'add_test(passes "true")' >"$work/one/CTestTestfile.cmake"
if "$top/scripts/run-tests" "$work/none" >"$work/none.out" 2>&1; then
  fail "run-tests passed a build folder that registered no test"
fi
grep -q "no test is registered" "$work/none.out" || fail "run-tests did not say why: $(cat "$work/none.out")"
"$top/scripts/run-tests" "$work/one" >"$work/one.out" 2>&1 || fail "run-tests failed one passing test"

# 3. A test without its peer (here every FAHUO_MYSQL_* and FAHUO_SMTP_* unset) fails when peers
# are required and is skipped otherwise.
without_peers() {
  env -u FAHUO_MYSQL_HOST -u FAHUO_MYSQL_PORT -u FAHUO_MYSQL_SOCKET -u FAHUO_MYSQL_USER \
    -u FAHUO_MYSQL_PASSWORD -u FAHUO_SMTP_HOST -u FAHUO_SMTP_PORT -u FAHUO_SMTP_MAILDIR "$@"
}
if without_peers FAHUO_REQUIRE_PEERS=1 "$peer_test" "$peer_function" >"$work/required.out" 2>&1; then
  fail "a test without its peer passed under FAHUO_REQUIRE_PEERS"
  cat "$work/required.out"
fi
grep -q "peer missing" "$work/required.out" || fail "no 'peer missing' in: $(cat "$work/required.out")"
if ! without_peers -u FAHUO_REQUIRE_PEERS "$peer_test" "$peer_function" >"$work/skipped.out" 2>&1; then
  fail "a test without its peer failed outside ./test"
  cat "$work/skipped.out"
fi
grep -q "SKIP" "$work/skipped.out" || fail "no SKIP in: $(cat "$work/skipped.out")"

[ "$failures" -eq 0 ] && echo "scripts/build, scripts/run-tests and FAHUO_REQUIRE_PEERS hold"
exit "$failures"
