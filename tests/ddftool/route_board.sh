#!/bin/sh
# Routes a design file twice with ddftool and checks the result: every
# connection routed, the same bytes both times, no design-rule error and no
# unrouted connection in the checks' reports.
#   route_board.sh DDFTOOL IN WORKDIR [METHOD]
set -eu
tool=$1 in=$2 dir=$3 method=${4:-O}
name=$(basename "$in" .ddf)
mkdir -p "$dir"
line=$("$tool" route "$in" "$dir/${name}_r1.ddf" "$method")
echo "$line"
"$tool" route "$in" "$dir/${name}_r2.ddf" "$method" >/dev/null
cmp "$dir/${name}_r1.ddf" "$dir/${name}_r2.ddf"
total=$(echo "$line" | sed -n 's/^connections \([0-9]*\), routed \([0-9]*\),.*/\1/p')
routed=$(echo "$line" | sed -n 's/^connections \([0-9]*\), routed \([0-9]*\),.*/\2/p')
test -n "$total" && test "$total" = "$routed"
"$tool" drc "$dir/${name}_r1.ddf"
grep -q "No design rule errors" "$dir/${name}_r1.err"
"$tool" conn "$dir/${name}_r1.ddf"
grep -q "No connectivity errors" "$dir/${name}_r1.con"
