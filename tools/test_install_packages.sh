#!/usr/bin/env bash
# Runs tools/install_packages.sh as root, as a user with sudo and as a user with neither,
# against stand-ins for dpkg-query, id, apt-get and sudo, and checks what it runs and prints.
# The stand-ins and links to the few real programs the script uses are the whole PATH, so
# that a sudo of the machine itself is never found.
set -euo pipefail

script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/install_packages.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$work/bin
mkdir -p "$bin"
for program in bash env; do
  ln -s "$(command -v "$program")" "$bin/$program"
done

# dpkg-query: every package is installed except those named in FAKE_MISSING.
cat >"$bin/dpkg-query" <<'EOF'
#!/usr/bin/env bash
package=${!#}
for name in $FAKE_MISSING; do
  [ "$name" = "$package" ] && exit 1
done
printf 'install ok installed'
EOF
# id -u: FAKE_UID.
cat >"$bin/id" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID"
EOF
# apt-get and sudo write what they were asked to CALLS; sudo then runs the command, or
# fails like a user who is not allowed to when FAKE_SUDO_FAILS is set.
cat >"$bin/apt-get" <<'EOF'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
EOF
cat >"$work/sudo" <<'EOF'
#!/usr/bin/env bash
echo "sudo $*" >>"$CALLS"
[ -z "${FAKE_SUDO_FAILS:-}" ] || exit 1
exec "$@"
EOF
chmod +x "$bin"/dpkg-query "$bin"/id "$bin"/apt-get "$work/sudo"

failures=0
fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# run_case NAME UID SUDO(yes/no/fails) MISSING EXPECTED_STATUS EXPECTED_CALLS EXPECTED_LINE
# EXPECTED_CALLS lists the commands run, one per line; EXPECTED_LINE is the one command the
# script must print for a user to paste ("" when it must print none).
run_case() {
  case_name=$1
  local uid=$2 sudo=$3 missing=$4 expected_status=$5 expected_calls=$6 expected_line=$7
  local failures_before=$failures
  rm -f "$bin/sudo" "$work/calls"
  touch "$work/calls"
  [ "$sudo" = no ] || ln -s "$work/sudo" "$bin/sudo"
  local sudo_fails=
  [ "$sudo" != fails ] || sudo_fails=1
  local status=0
  env -i PATH="$bin" CALLS="$work/calls" FAKE_UID="$uid" FAKE_MISSING="$missing" \
    FAKE_SUDO_FAILS="$sudo_fails" bash "$script" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq "$expected_status" ] || fail "exit status $status, expected $expected_status"
  [ "$(cat "$work/calls")" = "$expected_calls" ] \
    || fail "ran:"$'\n'"$(cat "$work/calls")"$'\n'"expected:"$'\n'"$expected_calls"
  local lines
  lines=$(grep -E '^(sudo )?apt-get ' "$work/out" || true)
  [ "$lines" = "$expected_line" ] \
    || fail "printed the commands:"$'\n'"$lines"$'\n'"expected:"$'\n'"$expected_line"
  ! grep -q "command not found" "$work/out" || fail "ran a program that is not there"
  if ((failures > failures_before)); then
    echo "output:"
    cat "$work/out"
  fi
}

update="env DEBIAN_FRONTEND=noninteractive apt-get update -qq"
install="env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq"
root_line="apt-get update && apt-get install wine64 lld"

run_case "root, all installed" 0 no "" 0 "" ""
run_case "user without sudo, all installed" 1000 no "" 0 "" ""
run_case "root, two missing" 0 no "wine64 lld" 0 \
  "apt-get update -qq"$'\n'"apt-get install -y -qq wine64 lld" ""
run_case "root with sudo present, two missing" 0 yes "wine64 lld" 0 \
  "apt-get update -qq"$'\n'"apt-get install -y -qq wine64 lld" ""
run_case "user with sudo, two missing" 1000 yes "wine64 lld" 0 \
  "sudo $update"$'\n'"apt-get update -qq"$'\n'"sudo $install wine64 lld"$'\n'"apt-get install -y -qq wine64 lld" ""
run_case "user with neither root nor sudo, two missing" 1000 no "wine64 lld" 1 "" \
  "$root_line"
run_case "user whom sudo refuses, two missing" 1000 fails "wine64 lld" 1 "sudo $update" \
  "$root_line"

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "install_packages.sh: all cases passed"
