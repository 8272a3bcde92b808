# Shared by the end-to-end libraries: the processes a case starts, each
# ended at the case's end, and nothing else. A pid comes round again on a
# busy machine (there are only 32768 of them): one that ended during the
# case may name another program's process by its end, another case's
# compositor or script. So a pid is ended only while it is still a child of
# this script's, or, for one that is no child (a lock that forked itself
# away, adopted), while it is still the same process, told by its start
# time.
pids=()
adopted=()

is_child() {
    local stat parent
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -r _ parent _ <<<"${stat##*) }"
    [[ $parent == "$$" ]]
}
started_at() {
    local stat fields
    { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}
adopt() { adopted+=("$1 $(started_at "$1")"); }
# Whether a process has ended (a zombie has): waited for only then, so
# that one that never ends fails the case instead of holding it up until
# its time limit.
gone() { ! kill -0 "$1" 2>/dev/null || [[ $(ps -o stat= -p "$1") == Z* ]]; }

# All at once, then each waited for.
end_processes() {
    local pid entry at
    for pid in "${pids[@]}"; do
        if is_child "$pid"; then kill -9 "$pid" 2>/dev/null || true; fi
    done
    for entry in "${adopted[@]}"; do
        read -r pid at <<<"$entry"
        if [[ $(started_at "$pid") == "$at" ]]; then kill -9 "$pid" 2>/dev/null || true; fi
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

# A command that fails outside a check ends the case (set -e): it says
# which one and keeps the folder, as a failed check does, instead of
# ending with no word. Each library defines fail.
command_failed() { # command_failed STATUS COMMAND
    ((BASH_SUBSHELL == 0)) || return "$1"
    trap - ERR
    fail "\"$2\" ended with status $1"
}
set -E
trap 'command_failed $? "$BASH_COMMAND"' ERR
