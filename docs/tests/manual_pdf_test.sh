#!/usr/bin/env bash
# manual_pdf_test.sh PDF MANUAL_MD: the manual's PDF has more than 10 pages and holds every
# picture manual.md shows, each at its own size.
set -euo pipefail
pdf="$1"
md="$2"
pages="$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')"
echo "$pdf: $pages pages"
if [ "${pages:-0}" -le 10 ]; then
  echo "FAILED: the manual has ${pages:-no} pages, more than 10 expected"
  exit 1
fi
# The sizes of the images in the PDF, as "WIDTHxHEIGHT", one per image (masks left out).
sizes="$(pdfimages -list "$pdf" | awk '$3 == "image" { print $4 "x" $5 }' | sort)"
failed=0
count=0
for picture in $(grep -o '([a-z0-9-]*\.png)' "$md" | tr -d '()' | sort -u); do
  count=$((count + 1))
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  size="$(od -An -tu1 -j16 -N8 "$(dirname "$md")/$picture" |
          awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) "x" ($5 * 16777216 + $6 * 65536 + $7 * 256 + $8) }')"
  if ! grep -qx "$size" <<<"$sizes"; then
    echo "FAILED: $picture ($size) is not in the PDF"
    failed=1
  fi
done
images="$(grep -c . <<<"$sizes" || true)"
echo "$images images in the PDF for $count pictures of the manual"
if [ "$images" -lt "$count" ]; then
  echo "FAILED: fewer images than pictures"
  failed=1
fi
exit "$failed"
