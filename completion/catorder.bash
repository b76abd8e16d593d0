# bash completion for pivotcat and paircat: their options, the values of those that take one,
# and file names. The options are read from the program's own --help, so that they follow its
# option table.

_catorder_options() {
  "$1" --help 2>/dev/null |
    sed -n 's/^ \{1,8\}\(-[a-zA-Z], \)\{0,1\}\(--[a-z][a-z-]*=\{0,1\}\).*/\2/p'
}

_catorder_values() {
  case $1 in
    --threads) compgen -W "1 2 4 8 16 32 64" -- "$2" ;;
    --separator) compgen -W "'\\\\n' '\\\\t' '\\\\0' , ' '" -- "$2" ;;
  esac
}

_catorder() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=""
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      compopt -o filenames 2>/dev/null
      return
    fi
  done
  # bash splits "--threads=4" into "--threads", "=" and "4".
  local option=""
  if [[ $cur == = ]]; then
    option=$prev
    cur=""
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  elif [[ $prev == --threads || $prev == --separator ]]; then
    option=$prev
  fi
  if [[ -n $option ]]; then
    mapfile -t COMPREPLY < <(_catorder_values "$option" "$cur")
    return
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_catorder_options "${COMP_WORDS[0]}")" -- "$cur")
    if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null
    fi
    return
  fi
  mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  compopt -o filenames 2>/dev/null
}

complete -F _catorder pivotcat paircat
