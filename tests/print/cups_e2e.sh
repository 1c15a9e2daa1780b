#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Prints through a real CUPS: starts a private cupsd on a socket of its own,
# adds a queue whose backend copies each job into a folder, prints a label with
# `lbltool print --printer` (and once to the default printer), checks the jobs
# that arrive and stops cupsd by its pid. Then a thermal label printer: a queue
# of CUPS's own Zebra ZPL driver writing into a file, whose graphics must scan.
# Exit 0 with "skipped" when cupsd cannot be had or started.
#
#   tests/print/cups_e2e.sh [PATH/TO/lbltool [PATH/TO/zpl2png]]     (default: build/cli/lbltool)
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
lbltool=${1:-$root/build/cli/lbltool}
lbltool=$(cd "$(dirname "$lbltool")" && pwd)/$(basename "$lbltool")

skip() { echo "cups_e2e: skipped: $*"; exit 0; }
fail() { echo "cups_e2e: FAILED: $*" >&2; [ -f "$work/log/error_log" ] && tail -20 "$work/log/error_log" >&2; exit 1; }

[ -x "$lbltool" ] || fail "lbltool not found at $lbltool"
for tool in pdfinfo pdftotext; do command -v $tool >/dev/null || skip "$tool missing (poppler-utils)"; done

cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
if [ ! -x "$cupsd" ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo -n"
    if command -v apt-get >/dev/null; then
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends cups-daemon >/dev/null 2>&1 || true
    fi
    # The package may start the system's own cupsd; this test does not use it.
    [ -x "$cupsd" ] || skip "cupsd is not installed and could not be installed"
fi

work=$(mktemp -d /tmp/vellora-cups-XXXXXX)
chmod 755 "$work"
pid=""
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{etc/ppd,spool/tmp,cache,state,log,bin,out,home,labels}
chmod 777 "$work/out"
# ServerBin: the system's programs plus our backend.
for d in /usr/lib/cups/*; do [ "$(basename "$d")" = backend ] || ln -s "$d" "$work/bin/"; done
mkdir -p "$work/bin/backend"
cat > "$work/bin/backend/copy" <<'SH'
#!/bin/sh
# copy:/folder - writes each job unchanged into the folder.
if [ $# -eq 0 ]; then echo 'direct copy "Unknown" "Copy to folder"'; exit 0; fi
dir=${DEVICE_URI#copy:}
out="$dir/job-$1.pdf"
if [ $# -ge 6 ]; then cat "$6" > "$out.part"; else cat > "$out.part"; fi
mv "$out.part" "$out"
exit 0
SH
chmod 700 "$work/bin/backend/copy"

sock="$work/cups.sock"
# As root, jobs run as lp; otherwise everything runs as the caller.
if [ "$(id -u)" -eq 0 ]; then
    accounts="User lp
Group lp
SystemGroup root"
else
    accounts="SystemGroup $(id -gn)"
fi
cat > "$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
ServerBin $work/bin
DataDir /usr/share/cups
RequestRoot $work/spool
TempDir $work/spool/tmp
CacheDir $work/cache
StateDir $work/state
AccessLog $work/log/access_log
ErrorLog $work/log/error_log
PageLog $work/log/page_log
FileDevice Yes
$accounts
CONF
cat > "$work/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel info
Browsing No
WebInterface No
# A queue makes 2 copies of a page at most: more are pages of the job.
MaxCopies 2
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$work/etc/printers.conf" <<CONF
<DefaultPrinter vellora_copy>
Info Kopie in einen Ordner
DeviceURI copy:$work/out
State Idle
Accepting Yes
Shared No
</DefaultPrinter>
CONF

"$cupsd" -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/stdout" 2>&1 &
pid=$!
for _ in $(seq 100); do
    [ -S "$sock" ] && break
    kill -0 "$pid" 2>/dev/null || { pid=""; skip "cupsd did not start: $(cat "$work/log/stdout"; grep '^E' "$work/log/error_log" 2>/dev/null | tail -3 | tr '\n' ' ')"; }
    sleep 0.1
done
[ -S "$sock" ] || skip "cupsd did not open its socket"

export CUPS_SERVER="$sock" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen
lpstat -p vellora_copy >/dev/null 2>&1 || fail "the queue is not known to cupsd"

# A label file in the programs' own format: 2 x 2 labels of 90 x 40 mm.
label="$work/labels/cups.lbl"
printf '%s\r\n' vellora 2.0 " 10" " 10" " 10" " 10" " 2" " 2" " 90" " 40" " 5" " 5" "" "" "" \
    EXTEND " 0" "" "" "" "" "" "" "" "" "" \
    lbl_Text 0 " 5" " 5" "Kundennummer" 0 0 "DejaVu Sans" " 12" 0 0 " 0 " " 0" " 5" "" "" "" \
    lbl_Text " 1" " 5" " 20" " 1" 0 0 "DejaVu Sans" " 12" 0 0 " 0 " " 0" " 5" "" "" "" \
    > "$label"

wait_job() { # count of jobs expected in out/
    for _ in $(seq 300); do
        [ "$(ls "$work/out" | grep -c '\.pdf$')" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

"$lbltool" print --printer vellora_copy --offsets 0,0 "$label:5" 2>"$work/log/lbltool1" \
    || fail "lbltool print --printer: $(cat "$work/log/lbltool1")"
wait_job 1 || fail "no job arrived at the queue"
job=$(ls "$work/out"/*.pdf | head -1)
[ "$(head -c 5 "$job")" = "%PDF-" ] || fail "the job is not the PDF"
pages=$(pdfinfo "$job" | awk '/^Pages:/ {print $2}')
[ "$pages" = 2 ] || fail "expected 2 pages, got $pages"
words=$(pdftotext "$job" - | tr -s ' \n' ' ')
for w in Kundennummer 1 4 5; do
    echo " $words " | grep -q " $w " || fail "\"$w\" missing in the job: $words"
done

# The default printer of the printing system, without --printer.
"$lbltool" print --offsets 0,0 "$label:1" 2>"$work/log/lbltool2" || fail "default printer: $(cat "$work/log/lbltool2")"
wait_job 2 || fail "no job arrived through the default printer"

# More copies than the queue makes: each page as often in the job, which asks for one copy.
"$lbltool" print --printer vellora_copy --copies 3 --offsets 0,0 "$label:5" 2>"$work/log/lbltool5" \
    || fail "lbltool print --copies: $(cat "$work/log/lbltool5")"
wait_job 3 || fail "no job with copies arrived"
job=$(ls -t "$work/out"/*.pdf | head -1)
pages=$(pdfinfo "$job" | awk '/^Pages:/ {print $2}')
[ "$pages" = 6 ] || fail "expected 6 pages for 3 copies of 2, got $pages"
for p in 1 2 3; do
    pdftotext -f $p -l $p "$job" - | grep -qx 5 && fail "page $p holds the second page's labels"
done
pdftotext -f 4 -l 4 "$job" - | grep -qx 5 || fail "page 4 is not the second page"

# A label printer: a roll label with a Code 128 and a QR code through the Zebra
# driver's rastertolabel. The queue's default media is not the first of its list.
zpl2png=${2:-}
if [ -z "$zpl2png" ] || [ ! -x /usr/lib/cups/filter/rastertolabel ] || [ ! -f /usr/share/cups/drv/sample.drv ] \
    || ! command -v zbarimg >/dev/null; then
    echo "cups_e2e: label printer skipped (zpl2png, rastertolabel, the Zebra driver or zbarimg missing)"
    echo "cups_e2e: passed (3 jobs through a private cupsd, pid $pid)"
    exit 0
fi
mkdir -p "$work/zpl"
chmod 777 "$work/zpl"
zout="$work/zpl/drucker.zpl"
lpadmin -p vellora_zebra -E -v "file://$zout" -m drv:///sample.drv/zebra.ppd \
    -o PageSize=w288h144 -o Resolution=300dpi 2>"$work/log/lpadmin" \
    || fail "lpadmin: $(cat "$work/log/lpadmin")"

roll="$work/labels/paket.lbl"
printf '%s\r\n' vellora 2.0 " 0" " 0" " 0" " 0" " 1" " 1" " 101.6" " 50.8" " 0" " 0" "" "" "" \
    EXTEND " 0" "" "" "" "" "" "" "" "" "" \
    img_BPic "" " 1" " 1" 0 " 0" " 0" "" "" "" "" "" \
    lbl_Code " 1" " 4" " 4" " 55" " 20" "1001" " 20" -1 " 0 " " 0" "" "" "" "" \
    lbl_Code 0 " 70" " 4" " 26" " 26" "https://example.org/s/4711" " 58" 0 " 0 " " 0" "" "" "" "" \
    lbl_Paper Name=Roll Width=101.6 Height=50.8 "" "" "" > "$roll"

"$lbltool" print --printer vellora_zebra --copies 2 --offsets 0,0 "$roll:2" 2>"$work/log/lbltool3" \
    || fail "lbltool print to the label printer: $(cat "$work/log/lbltool3")"
for _ in $(seq 300); do
    [ -s "$zout" ] && [ -z "$(lpstat -o vellora_zebra 2>/dev/null)" ] && break
    sleep 0.1
done
[ -s "$zout" ] || fail "no job arrived at the label printer"
"$zpl2png" "$zout" "$work/zpl/label" > "$work/zpl/list" || fail "no graphics in the printer's ZPL"
# One page a label, each the label's size at 300 dpi: 1200 x 600 dots (^PW and the
# graphic's rows; rastertolabel sends no ^LL).
[ "$(cat "$work/zpl/list")" = "1 1200x600 1200x-1
2 1200x600 1200x-1" ] || fail "pages of the printer's ZPL: $(cat "$work/zpl/list")"
for n in 1 2; do
    got=$(zbarimg --raw -q "$work/zpl/label-$n.png" 2>/dev/null | sort | tr '\n' ' ')
    [ "$got" = "100$n https://example.org/s/4711 " ] || fail "codes read from label $n: '$got'"
done
# The copies are the printer's own.
[ "$(grep -ac '\^PQ2,' "$zout")" = 2 ] || fail "the printer's copy count is not 2 for each label"

echo "cups_e2e: passed (4 jobs through a private cupsd, one to a ZPL label printer, pid $pid)"
exit 0
