#!/usr/bin/env bash
# Starts the CUPS scheduler and makes a PDF test queue "MirellPDF" (the
# cups-pdf back end). Its files land in /var/spool/cups-pdf/<user>/, never in
# a home folder: the back end's "Out" setting is pointed there. Printer tests
# skip when the queue is absent.
set -uo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
command -v cupsd >/dev/null || [ -x /usr/sbin/cupsd ] || exit 1

conf=/etc/cups/cups-pdf.conf
want='Out /var/spool/cups-pdf/${USER}'
if [ -f "$conf" ] && ! grep -qxF "$want" "$conf"; then
  if grep -qE '^Out[[:space:]]' "$conf"; then
    $sudo sed -i -E 's|^Out[[:space:]].*|'"$want"'|' "$conf"
  else
    echo "$want" | $sudo tee -a "$conf" >/dev/null
  fi
fi

running() { lpstat -r 2>/dev/null | grep -q 'is running'; }
if ! running; then
  ($sudo cupsd || $sudo /usr/sbin/cupsd) >/dev/null 2>&1
  for _ in $(seq 1 50); do running && break; sleep 0.2; done
fi
running || exit 1
if ! lpstat -p MirellPDF >/dev/null 2>&1; then
  ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n 1)
  if [ -n "$ppd" ]; then
    $sudo lpadmin -p MirellPDF -v cups-pdf:/ -E -P "$ppd" 2>/dev/null
  else
    $sudo lpadmin -p MirellPDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
      || $sudo lpadmin -p MirellPDF -v cups-pdf:/ -E -m everywhere 2>/dev/null || exit 1
  fi
fi
$sudo cupsenable MirellPDF 2>/dev/null; $sudo cupsaccept MirellPDF 2>/dev/null
lpstat -p MirellPDF >/dev/null 2>&1
