#!/usr/bin/env bash
# The manual page of velmarine-cli names every command and option its --help
# shows, and no other.
#   manual_options_test.sh VELMARINE_CLI MANUAL_PAGE
set -euo pipefail
cli=$1
page=$2

commands=$("$cli" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}' | sort -u)
help_options=$({
  "$cli" --help
  for command in $commands; do
    "$cli" "$command" --help
    # and the commands of a command (catalog update, ...)
    for sub in $("$cli" "$command" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'); do
      "$cli" "$command" "$sub" --help
    done
  done
} | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u)
page_options=$(sed 's/\\-/-/g' "$page" | grep -oE -- '--[a-z0-9][a-z0-9-]*' | sort -u)
page_commands=$(sed -n 's/^\.SS \(.*\)$/\1/p' "$page" | sort -u)

status=0
if [ "$help_options" != "$page_options" ]; then
  echo "options in --help but not in $page:" $(comm -23 <(echo "$help_options") <(echo "$page_options"))
  echo "options in $page but not in --help:" $(comm -13 <(echo "$help_options") <(echo "$page_options"))
  status=1
fi
if [ "$commands" != "$page_commands" ]; then
  echo "commands in --help: " $commands
  echo "commands in $page:" $page_commands
  status=1
fi
[ $status -eq 0 ] && echo "the manual names the $(echo "$help_options" | wc -l) options and $(echo "$commands" | wc -w) commands of --help"
exit $status
