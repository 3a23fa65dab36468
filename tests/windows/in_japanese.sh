#!/usr/bin/env bash
# Runs a command in a Japanese UTF-8 locale, from which Wine takes code page 932 and
# the language 0x0411. The locale is built for the run, so none need be installed.
set -euo pipefail
locales=$(mktemp -d /tmp/tovarine-locale-XXXXXX)
trap 'rm -rf "$locales"' EXIT
localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || [[ -d $locales/ja_JP.UTF-8 ]]
LOCPATH=$locales LC_ALL=ja_JP.UTF-8 LANG=ja_JP.UTF-8 "$@"
