#!/usr/bin/env bash
# Checks that need no build, run by CI before the tests (and by hand at any time):
#   - every C and C++ file (sources and headers, whatever their extension) is as
#     clang-format (with .clang-format) would write it, and clang-format itself ran
#     without an error;
#   - the layers include only downwards: platform/ nothing of common/, classes/ or
#     studio/; classes/ nothing of studio/; common/ nothing of classes/ or studio/.
# Prints each finding and exits non-zero when there is one.
set -uo pipefail
cd "$(dirname "$0")/.."

failed=0

# Every extension a C or C++ source or header may have; both checks below look at all of them.
extensions=(c C cc cp cpp cxx c++ CPP h H hh hp hpp hxx h++ inc inl ipp ixx tcc tpp cppm)
find_names=()
grep_includes=()
for extension in "${extensions[@]}"; do
  find_names+=(${find_names[@]:+-o} -name "*.$extension")
  grep_includes+=("--include=*.$extension")
done

# ---- formatting ----------------------------------------------------------------------
# The sources live in these folders (the build folders are beside them).
folders=(platform common classes studio tests tools)
if ! listing=$(find "${folders[@]}" -type f \( "${find_names[@]}" \)); then
  echo "the sources could not be listed (find failed in ${folders[*]})"
  exit 1
fi
mapfile -t sources < <(sort <<<"$listing" | sed '/^$/d')
if [ ${#sources[@]} -eq 0 ]; then # clang-format given no file would read its input instead
  echo "no sources found in ${folders[*]}"
  exit 1
fi
# --dry-run reports each change as a warning and still exits 0; any other exit status is
# clang-format failing (a .clang-format it cannot read, a file it cannot open, a crash),
# and then its silence says nothing about the files.
format_report=$(clang-format --dry-run "${sources[@]}" 2>&1)
format_status=$?
if [ "$format_status" -ne 0 ]; then
  echo "clang-format failed (exit status $format_status), so the formatting is unchecked:"
  grep -v -e '\[-Wclang-format-violations\]$' <<<"$format_report" | awk '!seen[$0]++' |
    head -n 20 | sed 's/^/  /'
  failed=1
fi
mapfile -t unformatted < <(sed -n \
  's/^\([^:]*\):[0-9]*:[0-9]*: .*\[-Wclang-format-violations\]$/\1/p' <<<"$format_report" |
  sort -u)
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "clang-format would change these files (clang-format -i FILE...):"
  printf '  %s\n' "${unformatted[@]}"
  failed=1
fi

# ---- layers --------------------------------------------------------------------------
# Which folders each layer must not include from.
declare -A forbidden=(
  [platform]="common classes studio"
  [classes]="studio"
  [common]="classes studio"
)
# Where an include is looked for: the including file's folder (for "..." only), then
# the folders the build puts on the include path.
roots=(platform .)
include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]+)[">]'

# The file an include names, as a path from the top of the tree; empty when it is not
# one of ours (a system header).
resolve() { # including-file quote-char name
  local candidates=() base
  if [ "$2" = '"' ]; then
    candidates+=("$(dirname "$1")")
  fi
  candidates+=("${roots[@]}")
  for base in "${candidates[@]}"; do
    if [ -f "$base/$3" ]; then
      realpath -m --relative-to=. "$base/$3"
      return
    fi
  done
}

for layer in "${!forbidden[@]}"; do
  while IFS=: read -r file line text; do
    if [[ ! $text =~ $include_pattern ]]; then
      continue
    fi
    target=$(resolve "$file" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")
    for other in ${forbidden[$layer]}; do
      if [[ $target == "$other"/* ]]; then
        echo "$file:$line: $layer/ includes $target from $other/"
        failed=1
      fi
    done
  done < <(grep -rn -E '^[[:space:]]*#[[:space:]]*include' "${grep_includes[@]}" "$layer/")
done

if [ "$failed" -eq 0 ]; then
  echo "checks: formatting and layers are in order"
fi
exit "$failed"
