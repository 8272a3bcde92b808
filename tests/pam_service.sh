# PAM for the session-locker cases, with nothing of the system's touched:
# libpam_wrapper reads a kestavo service from a folder of the test's own,
# where pam_matrix checks a test password for the current user. Sourced by
# the scripts after their lib.sh, which sets `work`, `probe` and `fail`.

pam_wrapper=/usr/lib/x86_64-linux-gnu/libpam_wrapper.so
pam_modules=/usr/lib/x86_64-linux-gnu/pam_wrapper
# The tests' own module, which holds a check until the test lets it go.
pam_gate=$(realpath -m "$(dirname "$probe")/../pam_kestavo_test_gate.so")
password="Schlummer 42"
have_pam_wrapper() { [[ -f $pam_wrapper && -f $pam_modules/pam_matrix.so ]]; }

# pam_service [LINE...]: the kestavo service, its auth lines first those
# given, then pam_matrix's.
pam_service() {
    mkdir -p "$work/pam"
    echo "$(id -un):$password:kestavo" >"$work/pam/passdb"
    # pam_wrapper copies the folder: this says whose the copy is.
    echo "$work" >"$work/pam/owner"
    {
        (($#)) && printf '%s\n' "$@"
        printf 'auth required %s passdb=%s\naccount required %s passdb=%s\n' \
            "$pam_modules/pam_matrix.so" "$work/pam/passdb" "$pam_modules/pam_matrix.so" "$work/pam/passdb"
    } >"$work/pam/kestavo"
    # PAM looks for its fallback service too; pam_wrapper complains without one.
    printf 'auth required pam_deny.so\naccount required pam_deny.so\n' >"$work/pam/other"
}
pam_env=(LD_PRELOAD="$pam_wrapper" PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR="$work/pam")

# A check held at the gate: gate_lines is the service's line for it;
# at_gate is true once a check waits there; open_gate lets it go and lets
# every later check pass.
gate_lines="auth required $pam_gate gate=$work/gate mark=$work/at_gate"
close_gate() {
    [[ -f $pam_gate ]] || fail "no $pam_gate"
    mkfifo "$work/gate"
}
at_gate() { test -e "$work/at_gate"; }
open_gate() {
    mv "$work/gate" "$work/gate.open"
    echo go >"$work/gate.open"
}

# Every process pam_wrapper is loaded into makes a folder /tmp/pam.X, a
# copy of the service folder, and removes it only if it ends normally: a
# process killed, or one that ends with _exit (the PAM child), leaves it
# behind. The ones this test's processes made hold its `owner` file; they
# go once those processes are gone.
remove_pam_leftovers() {
    local folder
    for folder in /tmp/pam.?; do
        [[ -f $folder/owner && $(<"$folder/owner") == "$work" ]] && rm -rf "$folder"
    done
    return 0
}
