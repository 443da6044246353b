#!/bin/sh
# Routes a design file twice with ddftool and checks the result: every
# connection routed, the same bytes both times, no design-rule error and no
# unrouted connection in the checks' reports. With "open" as the last
# argument the board is one the router does not yet finish: everything but
# the completion is checked.
#   route_board.sh DDFTOOL IN WORKDIR [METHOD [open]]
set -eu
tool=$1 in=$2 dir=$3 method=${4:-O} complete=${5:-all}
name=$(basename "$in" .ddf)
mkdir -p "$dir"
line=$("$tool" route "$in" "$dir/${name}_r1.ddf" "$method")
echo "$line"
"$tool" route "$in" "$dir/${name}_r2.ddf" "$method" >/dev/null
cmp "$dir/${name}_r1.ddf" "$dir/${name}_r2.ddf"
total=$(echo "$line" | sed -n 's/^connections \([0-9]*\), routed \([0-9]*\),.*/\1/p')
routed=$(echo "$line" | sed -n 's/^connections \([0-9]*\), routed \([0-9]*\),.*/\2/p')
test -n "$total" && test -n "$routed"
test "$complete" = open || test "$total" = "$routed"
"$tool" drc "$dir/${name}_r1.ddf"
grep -q "No design rule errors" "$dir/${name}_r1.err"
test "$complete" = open && exit 0
"$tool" conn "$dir/${name}_r1.ddf"
grep -q "No connectivity errors" "$dir/${name}_r1.con"
