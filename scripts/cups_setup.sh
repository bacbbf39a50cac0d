#!/bin/bash
# Sets up a real print spooler for the print tests: CUPS started without systemd, a PDF
# queue "PDF" (cups-pdf) made the default, its PDFs written to one known folder with the job
# id in every file name.
#
#   scripts/cups_setup.sh            configure only as root on a throwaway machine (CI=true)
#   scripts/cups_setup.sh --force    configure here anyway (needs root)
#   scripts/cups_setup.sh --check    configure nothing; report whether a usable queue exists
#
# Anywhere else (a person's own desktop) it changes nothing: it only reports an existing
# queue, so the print tests skip when there is none.
#
# Result, for the tests, on stdout:
#   NOTERRA_PRINT_QUEUE=PDF
#   NOTERRA_PDF_DIR=/var/spool/cups-pdf/noterra     PDFs named <title>-job_<id>.pdf
# and the same two lines in the file $NOTERRA_CUPS_ENV when that is set (it is removed when
# there is no queue). Exit status: 0 ready, 2 no usable queue (nothing done).
# It runs as root, so nothing goes to a fixed name in the shared temporary folder: the
# spooler's log is a file of mktemp's, named in the messages.
# Wine sees only the queues that exist when a Wine process starts: run this before the
# program under test.
set -u

QUEUE=PDF
PDF_DIR=/var/spool/cups-pdf/noterra
PPD=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
QUEUE_CONF=/etc/cups/cups-pdf-${QUEUE}.conf
ENV_FILE=${NOTERRA_CUPS_ENV:-}
CUPSD_LOG=

mode=auto
for arg in "$@"; do
    case "$arg" in
        --force) mode=force ;;
        --check) mode=check ;;
        -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
        *) echo "cups_setup: unknown argument $arg" >&2; exit 64 ;;
    esac
done

say() { echo "cups_setup: $*" >&2; }

# Bounded poll: wait_for SECONDS COMMAND...
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            return 1
        fi
        sleep 0.1
    done
}

# lpstat -r exits 0 whether or not the scheduler runs; only its words tell.
scheduler_running() {
    lpstat -r 2>/dev/null | grep -q 'scheduler is running'
}

queue_ready() {
    scheduler_running && lpstat -a "$QUEUE" 2>/dev/null | grep -q accepting
}

# The folder is known only for a queue this script made (its own cups-pdf config).
report() {
    if ! queue_ready; then
        say "no PDF queue '$QUEUE' is accepting jobs; print tests will skip"
        [ -z "$ENV_FILE" ] || rm -f "$ENV_FILE"
        return 2
    fi
    if ! grep -qs "^Out $PDF_DIR\$" "$QUEUE_CONF"; then
        say "queue '$QUEUE' exists but was not set up by this script; print tests will skip"
        [ -z "$ENV_FILE" ] || rm -f "$ENV_FILE"
        return 2
    fi
    local result="NOTERRA_PRINT_QUEUE=$QUEUE
NOTERRA_PDF_DIR=$PDF_DIR"
    echo "$result"
    if [ -n "$ENV_FILE" ]; then
        echo "$result" >"$ENV_FILE"
    fi
    return 0
}

if [ "$mode" = check ]; then
    report
    exit $?
fi
if [ "$mode" = auto ] && { [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; }; then
    # Not a throwaway machine: never reconfigure the system's printing.
    report
    exit $?
fi
if [ "$(id -u)" -ne 0 ]; then
    say "--force needs root (lpadmin and /etc/cups)"
    exit 2
fi

# The spooler, the PDF queue's driver and the i386 libcups that 32-bit Wine loads are among
# the test packages.
"$(dirname "$0")/deps.sh" || { say "package installation failed"; exit 2; }
CUPSD_LOG=$(mktemp "${TMPDIR:-/tmp}/noterra-cupsd.XXXXXX") || { say "no temporary file for the log"; exit 2; }

mkdir -p "$PDF_DIR"
chmod 1777 "$PDF_DIR"
cat >"$QUEUE_CONF" <<EOF
# Written by Noterra's scripts/cups_setup.sh for the print tests.
Out $PDF_DIR
Label 2
UserUMask 0000
EOF

if ! scheduler_running; then
    mkdir -p /run/cups
    setsid cupsd -f >"$CUPSD_LOG" 2>&1 </dev/null &
    if ! wait_for 30 scheduler_running; then
        say "cupsd did not start (see $CUPSD_LOG)"
        exit 2
    fi
fi

if ! lpadmin -p "$QUEUE" -E -v "cups-pdf:/$QUEUE" -P "$PPD" 2>>"$CUPSD_LOG" \
    || ! lpadmin -d "$QUEUE" 2>>"$CUPSD_LOG"; then
    say "lpadmin could not create the queue (see $CUPSD_LOG)"
    exit 2
fi
cupsenable "$QUEUE" 2>/dev/null
cupsaccept "$QUEUE" 2>/dev/null
if ! wait_for 30 queue_ready; then
    say "queue '$QUEUE' does not accept jobs"
    exit 2
fi
report
exit $?
