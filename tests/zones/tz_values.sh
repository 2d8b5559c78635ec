# shellcheck shell=bash
# shellcheck disable=SC2154 # work (from lib.sh) and now are the caller's
# Reading tz_values.txt, the TZ values the zone tests compare, and making
# the files they name (tz_fixtures.sh) under $work, which stands for
# {fixtures}. Sourced after lib.sh; the caller sets zoneinfo (the zone
# folder, {zoneinfo}) and now (seconds since the epoch, whose UTC month
# {month-1} and {month+1} count from).

# Whatever the working folder becomes.
tz_values_folder=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd -P)
tz_values_file=$tz_values_folder/tz_values.txt

# make_fixtures PART...: the parts of tz_fixtures.sh under $work.
make_fixtures() {
    bash "$tz_values_folder/tz_fixtures.sh" "$work" "$@" ||
        fail "tz_fixtures.sh $*: the files the values name could not all be made"
}

# repeat COUNT TEXT: TEXT COUNT times.
repeat() {
    local out
    printf -v out '%*s' "$1" ''
    printf '%s' "${out// /"$2"}"
}

# trim TEXT: TEXT without the blanks at either end, in `trimmed`.
trim() {
    trimmed=${1#"${1%%[![:space:]]*}"}
    trimmed=${trimmed%"${trimmed##*[![:space:]]}"}
}

# listed_field TEXT: the value a field of the file stands for, in `field`;
# field_set is false for (unset). listed_month is the present UTC month.
listed_field() {
    field_set=true
    field=
    case $1 in
    '(unset)')
        field_set=false
        return
        ;;
    '(empty)') return ;;
    esac
    local text=$1
    text=${text//'{fixtures}'/"$work"}
    text=${text//'{zoneinfo}'/"$zoneinfo"}
    text=${text//'{month-1}'/$(((listed_month + 10) % 12 + 1))}
    text=${text//'{month+1}'/$((listed_month % 12 + 1))}
    while [[ $text =~ \{([0-9]+)\*([^}]*)\} ]]; do
        text=${text/"${BASH_REMATCH[0]}"/"$(repeat "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}")"}
    done
    printf -v field '%b' "$text"
}

# each_listed PART FUNCTION [TEXT]: calls FUNCTION ANSWER MARKS SETTING...
# for each value of PART (on a line that holds TEXT, when given): ANSWER
# is empty for none, MARKS the marks with commas around them (,differs,),
# each SETTING TZ=VALUE or TZDIR=VALUE.
each_listed() {
    local part=$1 function=$2 text=${3:-} line listed tz tzdir answer marks settings
    listed_month=$((10#$(date -u -d "@$now" +%m)))
    # The file on a descriptor of its own: the cases keep standard input.
    while IFS= read -r -u 3 line; do
        [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
        [[ $line == *"$text"* ]] || continue
        IFS='|' read -r listed tz tzdir answer marks <<<"$line"
        trim "$listed"
        [ "$trimmed" = "$part" ] || continue
        settings=()
        trim "$tz"
        listed_field "$trimmed"
        $field_set && settings+=("TZ=$field")
        trim "$tzdir"
        listed_field "$trimmed"
        $field_set && settings+=("TZDIR=$field")
        trim "$answer"
        listed_field "$trimmed"
        [ "$trimmed" = - ] && field=
        answer=$field
        trim "$marks"
        "$function" "$answer" ",$trimmed," "${settings[@]}"
    done 3<"$tz_values_file"
}

# since_year MARKS: the year from which the answer holds (since=YEAR), 1970
# by default.
since_year() {
    local year=${1#*,since=}
    [ "$year" = "$1" ] && year=1970
    echo "${year%%,*}"
}
