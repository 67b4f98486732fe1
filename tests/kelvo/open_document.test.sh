#!/usr/bin/env bash
# kelvo started with a .pir path opens that document before its main frame shows: the
# frame carries the document's name, and the program still closes cleanly on SIGTERM.
set -u
build="$1"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/open_document.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

open_document_then_terminate kelvo Kelvo "$here/../core/fixtures/current_note.pir" "hall response 2.pir"
# The opened file is in the recent-file list written at exit.
grep -qF "hall response 2.pir" "$work/config/KelvoSoftware/Kelvo.reg" || { echo "file not in the recent files"; exit 1; }
echo "kelvo showed $title and exited with 0"
