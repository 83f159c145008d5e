#!/usr/bin/env bash
# ruvo-gendata that cannot read its tables leaves no output behind: neither a
# new folder nor a cut-short copy of an earlier one.
#   gendata_tables.sh RUVO_GENDATA TABLES WORK_DIR
set -euo pipefail
gendata=$1 tables=$2 work=$3
fail() { echo "gendata_tables: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"

rc=0; "$gendata" --records 100 --tables "$work/missing.seq" "$work/new/source" 2>/dev/null || rc=$?
[ "$rc" -eq 1 ] || fail "missing tables exit $rc"
[ ! -e "$work/new" ] || fail "missing tables left $work/new"

"$gendata" --records 100 --tables "$tables" "$work/old" 2>/dev/null
before=$(cd "$work/old" && sha256sum *)
rc=0; "$gendata" --records 200 --tables "$work/missing.seq" "$work/old" 2>/dev/null || rc=$?
[ "$rc" -eq 1 ] || fail "missing tables over an earlier folder exit $rc"
[ "$(cd "$work/old" && sha256sum *)" = "$before" ] || fail "earlier folder changed"

# A tables path that is a directory opens but cannot be read.
rc=0; "$gendata" --records 200 --tables "$work" "$work/old" 2>/dev/null || rc=$?
[ "$rc" -eq 1 ] || fail "unreadable tables exit $rc"
[ "$(cd "$work/old" && sha256sum *)" = "$before" ] || fail "earlier folder changed by unreadable tables"
