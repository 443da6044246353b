#!/bin/sh
# demo_import.sh HOSTRUN NETEXPORT DDFTOOL SOURCE_DIR OUT_DIR
set -eu
hostrun=$1 netexport=$2 ddftool=$3 src=$4 out=$5
rm -rf "$out" && mkdir -p "$out/home"
export KORVANTI_HOME="$out/home"
# The design-manager log switched on.
mkdir -p "$out/home/windows"
printf '[DesignManager Windows]\r\nDesignManagerActive=1\r\nDesignManagerLogFile=%s\r\n' \
    "$out/DsgnMgr.log" >"$out/home/windows/Korvanti.ini"
cp "$src/examples/demo.txt" "$out/"
cd "$out"
"$hostrun" --register "$netexport" --schematic "$out/demo.txt" \
    --addin netexport.MkAddIn.1 --run netexportCommandMethod >hostrun.out
"$ddftool" import-cmp "$src/tests/data/imports/empty_board.ddf" demo.plc placed.ddf
# netexport's forward annotation, then the component list import, each one
# CR LF line with the text in 32 columns.
cr=$(printf '\r')
test "$(wc -l <DsgnMgr.log)" -eq 2
grep -q "^[0-9][0-9]-[0-9][0-9]-20[0-9][0-9], [0-9][0-9]:[0-9][0-9]:[0-9][0-9],  5, Forward annotation              , .*$cr\$" DsgnMgr.log
tail -n 1 DsgnMgr.log | grep -q "^[0-9][0-9]-[0-9][0-9]-20[0-9][0-9], [0-9][0-9]:[0-9][0-9]:[0-9][0-9],  7, Import net & plc                , .*empty_board.ddf$cr\$"
"$ddftool" import-net placed.ddf demo.net board.ddf
"$ddftool" compare board.ddf demo.net | grep -q 'demo.dif: identical'
grep -q 'Netlists are identical' demo.dif
test ! -e IMPORT.LOG
# Every component and every net of the schematic is on the board.
for c in J1 U1 R1 R2 R3 C1 C2 D1; do grep -q "^\*C $c " board.ddf || { echo "missing $c"; exit 1; }; done
for n in VCC GND THR DIS LED OUT; do grep -q "^\*N \"$n " board.ddf || { echo "missing net $n"; exit 1; }; done
test "$(grep -c '^\*C ' board.ddf)" -eq 8
test "$(grep -c '^\*N "[A-Z]' board.ddf)" -eq 6
