#!/usr/bin/env bash
# Fails when simulation or presentation code calls a C library transcendental function (sin, exp, pow
# and the like, with or without std::, float and long double variants too): their results differ
# between C libraries and between the native and wasm builds, so a fight would not replay the same.
# core/numeric.h has the game's own sine and cosine. Comments after // are ignored; tests are not
# game code and may use the library as a reference.
#   check_no_libm.sh DIR...      each hit as file:line; folders that do not exist yet are skipped
#   check_no_libm.sh --self-test checks the pattern against a small sample
set -euo pipefail

names='a?sinh?|a?cosh?|a?tanh?|atan2|exp|exp2|expm1|log|log2|log10|log1p|logb|pow|hypot|cbrt|erfc?|tgamma|lgamma'
call="(^|[^A-Za-z0-9_:.>])((std)?::)?($names)[fl]?[[:space:]]*\\("

scan() {  # prints file:line: text for every hit under the given folders
  local dir file
  for dir in "$@"; do
    [[ -d "$dir" ]] || continue
    while IFS= read -r file; do
      sed 's://.*$::' "$file" | grep -nE "$call" | sed "s|^|$file:|" || true
    done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.hpp' \) \
               ! -name '*_test.cpp' | sort)
  done
}

if [[ "${1:-}" == "--self-test" ]]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  cat > "$dir/sample.cpp" <<'SAMPLE'
// std::sin(x) in a comment is fine
double a = core::sin(x) + icx::core::cos(y);
double b = std::sin(x);
double c = powf(2, x) + signum(x) + explode(x);
double d = obj.exp(1) + ptr->log(2) + sinus(3);
double e = ::log10 (x) * atan2l(y, x);
int f = tan(1);  // a call before a comment counts
SAMPLE
  got=$(scan "$dir" | cut -d: -f2 | tr '\n' ' ')
  if [[ "$got" != "3 4 6 7 " ]]; then
    echo "pattern broken: hits on lines '$got', expected '3 4 6 7 '" >&2
    exit 1
  fi
  echo "pattern finds the calls and nothing else"
  exit 0
fi

hits=$(scan "$@")
if [[ -n "$hits" ]]; then
  echo "$hits"
  echo "C library transcendental functions differ between builds: use core/numeric.h (core::sin, core::cos)" >&2
  exit 1
fi
echo "no C library transcendental calls in: $*"
