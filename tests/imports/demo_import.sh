#!/bin/sh
# demo_import.sh HOSTRUN NETEXPORT DDFTOOL SOURCE_DIR OUT_DIR
set -eu
hostrun=$1 netexport=$2 ddftool=$3 src=$4 out=$5
rm -rf "$out" && mkdir -p "$out/home"
export KORVANTI_HOME="$out/home"
cp "$src/examples/demo.txt" "$out/"
cd "$out"
"$hostrun" --register "$netexport" --schematic "$out/demo.txt" \
    --addin netexport.MkAddIn.1 --run netexportCommandMethod >hostrun.out
"$ddftool" import-cmp "$src/tests/data/imports/empty_board.ddf" demo.plc placed.ddf
"$ddftool" import-net placed.ddf demo.net board.ddf
"$ddftool" compare board.ddf demo.net | grep -q 'demo.dif: identical'
grep -q 'Netlists are identical' demo.dif
test ! -e IMPORT.LOG
# Every component and every net of the schematic is on the board.
for c in J1 U1 R1 R2 R3 C1 C2 D1; do grep -q "^\*C $c " board.ddf || { echo "missing $c"; exit 1; }; done
for n in VCC GND THR DIS LED OUT; do grep -q "^\*N \"$n " board.ddf || { echo "missing net $n"; exit 1; }; done
test "$(grep -c '^\*C ' board.ddf)" -eq 8
test "$(grep -c '^\*N "[A-Z]' board.ddf)" -eq 6
