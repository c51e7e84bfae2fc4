#!/usr/bin/env bash
# Starts the CUPS scheduler and makes a PDF test queue "MirellPDF" whose
# output lands in the cups-pdf folder. Printer tests skip when it is absent.
set -uo pipefail
command -v cupsd >/dev/null || exit 1
if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
  (cupsd || /usr/sbin/cupsd) >/dev/null 2>&1
  for _ in $(seq 1 50); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.2; done
fi
lpstat -r 2>/dev/null | grep -q 'is running' || exit 1
if ! lpstat -p MirellPDF >/dev/null 2>&1; then
  ppd=$(ls /usr/share/ppd/cups-pdf/*.ppd 2>/dev/null | head -n 1)
  if [ -n "$ppd" ]; then
    lpadmin -p MirellPDF -v cups-pdf:/ -E -P "$ppd"
  else
    lpadmin -p MirellPDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null \
      || lpadmin -p MirellPDF -v cups-pdf:/ -E -m everywhere 2>/dev/null || exit 1
  fi
fi
cupsenable MirellPDF 2>/dev/null; cupsaccept MirellPDF 2>/dev/null
exit 0
