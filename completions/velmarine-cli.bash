# bash completion for velmarine-cli
_velmarine_cli() {
  local cur prev words cword
  _init_completion || return

  local commands="list export find cat extract check catalog"
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      list | export | find | cat | extract | check | catalog)
        command=${words[i]}
        break
        ;;
    esac
  done

  if [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi

  # catalog has commands of its own, each with its own options.
  local subcommand=""
  if [[ $command == catalog ]]; then
    for ((i = i + 1; i < cword; i++)); do
      case ${words[i]} in
        update | search | dupes | stats)
          subcommand=${words[i]}
          break
          ;;
      esac
    done
    if [[ -z $subcommand ]]; then
      COMPREPLY=($(compgen -W "update search dupes stats --help" -- "$cur"))
      return
    fi
  fi

  case $prev in
    --charset) COMPREPLY=($(compgen -W "upper lower" -- "$cur")); return ;;
    --style) COMPREPLY=($(compgen -W "text c64" -- "$cur")); return ;;
    --separator) COMPREPLY=($(compgen -W "semicolon comma tab" -- "$cur")); return ;;
    --encoding) COMPREPLY=($(compgen -W "windows-1252 utf-8" -- "$cur")); return ;;
    --colours) COMPREPLY=($(compgen -W "c64 bw" -- "$cur")); return ;;
    --scale) COMPREPLY=($(compgen -W "1 2" -- "$cur")); return ;;
    --by) COMPREPLY=($(compgen -W "content directory" -- "$cur")); return ;;
    --db) _filedir; return ;;
    --type) COMPREPLY=($(compgen -W "prg seq usr rel del" -- "$cur")); return ;;
    --png | --to) _filedir -d; return ;;
    --view) COMPREPLY=($(compgen -W "auto basic text hex" -- "$cur")); return ;;
    --slot | --name) return ;;
    --txt | --csv | --pdf) _filedir; return ;;
  esac

  if [[ $cur == -* ]]; then
    local options
    case $command in
      list) options="--charset --json --style --archives --help" ;;
      export) options="--txt --csv --separator --encoding --pdf --png --charset --colours --scale --archives --help" ;;
      find) options="--type --charset --json --archives --help" ;;
      cat) options="--slot --type --view --charset --help" ;;
      extract) options="--to --name --type --p00 --charset --archives --help" ;;
      check) options="--json --charset --archives --help" ;;
      catalog)
        case $subcommand in
          update) options="--db --archives --help" ;;
          search) options="--db --type --charset --json --contains --damaged --help" ;;
          dupes) options="--db --by --json --help" ;;
          stats) options="--db --help" ;;
        esac
        ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi

  # A search's pattern and the other catalog commands take no file.
  case $subcommand in
    search | dupes | stats) return ;;
  esac

  # Inputs: disk images, archives, folders and @lists.
  if [[ $cur == @* ]]; then
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -- "${cur#@}"))
    COMPREPLY=("${COMPREPLY[@]/#/@}")
    compopt -o filenames
    return
  fi
  _filedir
}
complete -F _velmarine_cli velmarine-cli
