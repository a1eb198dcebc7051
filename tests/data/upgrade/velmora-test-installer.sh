#!/bin/sh
# A stand-in installer for the client upgrade's tests and `make run`, keeping
# the installer contract:
#   - it overwrites no installed file: every file it brings is written into
#     the program folder as "<name>_vlupdatetemp" (first under a temporary
#     name, then renamed, so that a kill half-way leaves no partial staged
#     file and the old client keeps working);
#   - it waits at most VELMORA_INSTALLER_WAIT seconds (default 30) for the
#     client to let go of its single-instance guard;
#   - then it starts the launcher beside the installed files as
#       velmorastarter "InstalledRun <own path>"
#     which completes the staged files and starts the client with the start
#     argument in the installer's trailer; it waits for the launcher and logs
#     its exit status. Without an executable velmorastarter in the program
#     folder it only logs the call it would make.
# Environment:
#   VELMORA_INSTALL_DIR      the program folder (required)
#   VELMORA_INSTALLER_LOG    where the log lines go (default: standard error)
#   VELMORA_INSTALLER_PAYLOAD  a folder whose files are staged; without it one
#                            file, "velmora-version", is staged
#   VELMORA_INSTALLER_PAUSE  seconds between two staged files (default 0)
#   VELMORA_INSTALLER_WAIT   the guard wait in seconds (default 30, at most 30)
# Arguments (the client passes "/VERYSILENT /NORESTART") are logged.
set -u

log_file=${VELMORA_INSTALLER_LOG:-}
log() {
    if [ -n "$log_file" ]; then printf '%s\n' "$*" >>"$log_file"; else printf '%s\n' "$*" >&2; fi
}

dir=${VELMORA_INSTALL_DIR:-}
if [ -z "$dir" ] || [ ! -d "$dir" ]; then
    log "no program folder"
    exit 1
fi
self=$(readlink -f "$0")
log "installer $self"
log "pid $$"
log "arguments $*"

pause=${VELMORA_INSTALLER_PAUSE:-0}
stage() {  # stage <source file> <name>
    tmp="$dir/.$2_vlupdatetemp.$$"
    cp "$1" "$tmp" || { rm -f "$tmp"; return 1; }
    mv -f "$tmp" "$dir/$2_vlupdatetemp" || { rm -f "$tmp"; return 1; }
    log "staged $2_vlupdatetemp"
}

payload=${VELMORA_INSTALLER_PAYLOAD:-}
if [ -n "$payload" ]; then
    for f in "$payload"/*; do
        [ -f "$f" ] || continue
        stage "$f" "$(basename "$f")" || exit 1
        [ "$pause" = 0 ] || sleep "$pause"
    done
else
    version=$(mktemp) || exit 1
    printf 'staged by %s\n' "$self" >"$version"
    stage "$version" velmora-version
    rm -f "$version"
fi

# The client's guard: the lock file its single-instance key names.
key='{EAC91550-EB06-462d-81B9-456F13FBDDA3}'
runtime=${XDG_RUNTIME_DIR:-}
if [ -n "$runtime" ] && [ -d "$runtime" ] && [ -O "$runtime" ]; then
    guard="$runtime/$key.lock"
else
    guard="/tmp/velmora-runguard-$(id -u)/$key.lock"
fi
wait=${VELMORA_INSTALLER_WAIT:-30}
[ "$wait" -le 30 ] 2>/dev/null || wait=30
log "waiting for the client to end"
tries=$((wait * 5))
while [ -e "$guard" ] && ! flock -n -x "$guard" true 2>/dev/null; do
    if [ "$tries" -le 0 ]; then
        log "the client still runs; the staged files wait for its next start"
        break
    fi
    tries=$((tries - 1))
    sleep 0.2
done
starter="$dir/velmorastarter"
if [ ! -f "$starter" ] || [ ! -x "$starter" ]; then
    log "would start: velmorastarter \"InstalledRun $self\""
    exit 0
fi
log "starting: velmorastarter \"InstalledRun $self\""
"$starter" "InstalledRun $self"
log "velmorastarter ended with $?"
exit 0
