#!/bin/sh
# Runs one validator on one file:
#   validate.sh desktop FILE | metainfo FILE | man PAGE | catalogue PO POT
# Exits 77 (a skip for CTest) when the validator is not installed.
kind=$1
shift

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    echo "SKIP: $1 is not installed (apt-get install $2)"
    exit 77
  fi
}

case "$kind" in
  desktop)
    need desktop-file-validate desktop-file-utils
    exec desktop-file-validate "$1"
    ;;
  metainfo)
    need appstreamcli appstream
    exec appstreamcli validate --no-net --pedantic "$1"
    ;;
  man)
    need man man-db
    # man reports its warnings on stderr and still succeeds, so any
    # output there is the failure
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "$warnings"
      exit 1
    fi
    ;;
  catalogue)
    need msgfmt gettext
    msgfmt --check --statistics -o /dev/null "$1" || exit 1
    # every text of the current template has a translation, none is fuzzy
    exec msgcmp "$1" "$2"
    ;;
  *)
    echo "usage: validate.sh desktop|metainfo|man|catalogue FILE [POT]" >&2
    exit 2
    ;;
esac
