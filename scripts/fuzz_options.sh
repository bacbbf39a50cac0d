# Sourced by scripts/fuzz_entry.sh and bench/fuzz_scale.sh: the extra libFuzzer flags a
# target's fuzz/<target>.options file gives (lines starting with "#" are comments), into the
# named array.
#   noterra_fuzz_options ROOT TARGET ARRAY
noterra_fuzz_options() {
    local file=$1/fuzz/$2.options
    local -n into=$3
    into=()
    if [ -f "$file" ]; then
        read -ra into < <(grep -v '^[[:space:]]*#' "$file" | tr '\n' ' ')
    fi
}
