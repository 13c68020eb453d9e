#!/usr/bin/env bash
# Writes the seed corpus of markview_fuzz into fuzz/corpus. Each seed is the three header bytes
# that FuzzCase reads (reader buffer and code page; text limit; last position) followed by the
# bytes of 1.txt.
set -euo pipefail
cd "$(dirname "$0")/corpus"

seed() {  # seed NAME HEADER CONTENT, both as printf formats
  printf "$2$3" >"$1"
}

: >empty                                                            # no header at all: defaults, empty file
seed example               '\x00\x00\x00' 'xAyyBz'
seed example-crlf-buffer2  '\x01\x00\x00' 'xAyyBz\r\n'              # buffer 1, raised to the minimum of 2
seed crlf-mix              '\x02\x00\x00' 'A1\r\nB2\r\r\n\rC3\n\r\r\n'
seed crlf-at-boundary      '\x03\x00\x00' 'ab\r\ncd\r\ne\r\r\nf'    # pairs split across 3-byte buffers
seed ctrl-z                '\x00\x00\x00' 'xA\x1aBz\r\n'
seed cr-before-ctrl-z      '\x02\x00\x00' 'a\r\x1a\n'               # the CR stays: Ctrl-Z breaks the pair
seed nul-first             '\x00\x00\x00' '\x00\x00A\x00yB\x00z'    # a NUL into the empty control
seed big5-markers          '\x00\x00\x00' '\xa4\xa4A\xa4\xe5B\xa6r\r\nC\xa4\xa4'
seed big5-trail-is-marker  '\x04\x00\x00' 'x\xa4\x41y\xa4\x42z'     # A and B as Big5 trail bytes
seed lone-cr-at-end        '\x02\x00\x00' 'ab\r'
seed high-bytes            '\x00\x00\x00' '\xff\xffA\xff\x80\xfe'
seed limit-four            '\x01\x07\x00' 'AAAAABBBBBCCCCC'         # MaxLength 4
seed limit-with-nuls       '\x01\x05\x00' '\x00A\x00\x00B\x00Cxyz'  # MaxLength 3
seed hkscs-two-units       '\x80\x00\x00' 'A\x88\x62B\x88\x64C'     # 951: pairs that give two units
seed last-position-five    '\x01\x00\x0b' 'AxyB\x00Cz\r\nw'         # loading stops after position 5
# More plain bytes in a row than the loader puts into the box at once (4096), then a marker.
seed long-run              '\x00\x00\x00' "$(printf 'x%.0s' {1..4100})A\xa4\xa4yz"
seed gbk                   '\xa0\x00\x00' 'A\xb0\xa1B\x81\x40C'     # 936
