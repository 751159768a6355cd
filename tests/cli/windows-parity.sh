#!/usr/bin/env bash
# The Windows fahuo-cli.exe, under Wine, must answer grant and parse-orders (and parse-onsale)
# byte for byte as the Linux fahuo-cli does: standard output, standard error and exit status,
# on the same product files and saved Taobao pages (GBK).
#   FAHUO_LINUX_BIN=DIR windows-parity.sh WINDOWS_FAHUO_CLI_EXE SOURCE_DIR
set -uo pipefail
linux=${FAHUO_LINUX_BIN:?folder of the Linux fahuo-cli}/fahuo-cli
windows=${1:?fahuo-cli.exe}
source_dir=${2:?source folder}
wine_run=$source_dir/scripts/wine-run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0

# Runs one command line on both and compares; the file arguments are the same Linux paths
# (Wine reads them through drive Z:).
same() {
  local label=$1
  shift
  cases=$((cases + 1))
  "$linux" "$@" >"$work/l.out" 2>"$work/l.err"
  echo $? >"$work/l.code"
  "$wine_run" "$windows" "$@" >"$work/w.out" 2>"$work/w.err"
  echo $? >"$work/w.code"
  local part
  for part in out err code; do
    if ! cmp -s "$work/l.$part" "$work/w.$part"; then
      echo "DIFFERENT $label ($part):"
      diff <(od -c "$work/l.$part") <(od -c "$work/w.$part") | head -20
      failures=$((failures + 1))
      return
    fi
  done
  echo "same      $label (status $(cat "$work/l.code"), $(wc -c <"$work/l.out") bytes out)"
}

product() {  # product NAME JSON
  printf '%s' "$2" >"$work/$1.json"
  echo "$work/$1.json"
}

count=$(product count '{"产品":"Q号","方式":"直接计数","最低价":"1","最低价天":"100","价格二":"10","价格二天":"1200","赠送数":"5"}')
card=$(product card '{"方式":"卡密有卡期","最低价":"10","最低价天":"7","价格二":"50","价格二天":"30"}')
multi=$(product multi '{"方式":"卡密多规格可多张","最低价":"10","最低价天":"30","价格二":"25","价格二天":"90"}')
timed=$(product timed '{"方式":"计时网验","最低价":"10","最低价天":"3","价格二":"100","价格二天":"30","赠送天":"2","赠送时":"12"}')
counted=$(product counted '{"方式":"计数计时网验","最低价":"10","最低价数量":"100","最低价天":"3","赠送数":"5","赠送天":"2"}')
download=$(product download '{"方式":"直接下载"}')
odd=$(product odd '{"颜色":"红"}')
printf 'not json' >"$work/broken.json"

same "grant 直接计数 ×3" grant --product "$count" --unit-price 10 --quantity 3
same "grant 直接计数 below the lowest price" grant --product "$count" --unit-price 0.5
same "grant 卡密有卡期" grant --product "$card" --unit-price 50
same "grant 卡密有卡期 between tiers" grant --product "$card" --unit-price 30
same "grant 卡密多规格可多张" grant --product "$multi" --unit-price 25 --quantity 3
same "grant 计时网验" grant --product "$timed" --unit-price 100 --now "2014-11-14 04:34:42"
same "grant 计数计时网验" grant --product "$counted" --unit-price 25 --now "2015-01-01 00:00:00"
same "grant 直接下载" grant --product "$download" --unit-price 5
same "grant without a method" grant --product "$odd" --unit-price 5
same "grant of a broken file" grant --product "$work/broken.json" --unit-price 5
same "grant of a missing file" grant --product "$work/missing.json" --unit-price 5
same "grant with a bad price" grant --product "$count" --unit-price abc
same "grant without a price" grant --product "$count"

for page in "$source_dir"/tests/fixtures/taobao/*.htm; do
  same "parse-orders $(basename "$page")" parse-orders "$page"
done
for page in "$source_dir"/tests/fixtures/taobao/onsale_*.htm; do
  same "parse-onsale $(basename "$page")" parse-onsale "$page"
done
same "parse-orders of a missing page" parse-orders "$work/missing.htm"

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
