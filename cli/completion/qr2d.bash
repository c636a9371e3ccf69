# SPDX-License-Identifier: Apache-2.0
# bash completion for qr2d: commands, their options, and the values of the
# options that take one of a few words.

_qr2d_eci_names() {
  local n
  printf '%s\n' utf-8 shift_jis windows-1250 windows-1251 windows-1252 windows-1256 utf-16be utf-16le us-ascii \
    big5 gb2312 gb18030 gbk euc-kr cp437
  for n in 1 2 3 4 5 6 7 8 9 10 11 13 14 15 16; do printf 'iso-8859-%s\n' "$n"; done
}

_qr2d_files() {  # compgen option: -f files, -d folders
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

_qr2d() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # --level=H: bash splits at the "=".
  if [[ $cur == "=" ]]; then
    cur="" prev=${COMP_WORDS[COMP_CWORD - 1]}
  elif [[ $prev == "=" && $COMP_CWORD -ge 2 ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local command="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      encode | decode | scan) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  COMPREPLY=()

  local options="" values=""
  case $command in
    "")
      options="-h --help -V --version"
      if [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "encode decode scan" -- "$cur")
        return
      fi
      ;;
    encode)
      options="-h --help -V --version -i --input -o --output -t --type -s --size --module-size -l --level -m --margin
               -v --symversion --mask --mode -8 --8bit -k --kanji --eci --parts --foreground --background
               -M --micro --rmqr --rmqr-shape --matrix --verbose"
      case $prev in
        -i | --input | -o | --output) _qr2d_files -f; return ;;
        --rmqr-shape) values="area low narrow" ;;
        -t | --type) values="PNG SVG BMP UTF8 UTF8i ANSIUTF8 ANSI ASCII" ;;
        -l | --level) values="L M Q H" ;;
        --mask) values="auto 0 1 2 3 4 5 6 7" ;;
        --mode) values="auto byte numeric alnum chinese kanji" ;;
        --eci) values=$(_qr2d_eci_names) ;;
        # A number or a colour: nothing to offer.
        -s | --size | --module-size | -m | --margin | -v | --symversion | --parts | --foreground | --background)
          return ;;
      esac
      ;;
    decode)
      options="-h --help -V --version --raw --json --matrix -q --quiet --verbose --max-pixels -j --jobs -r --recursive --pixel-budget
               --trace"
      case $prev in
        --trace) _qr2d_files -d; return ;;
        --max-pixels | -j | --jobs | --pixel-budget) return ;;
      esac
      ;;
    scan)
      options="-h --help -V --version --camera --oneshot --timeout --json"
      case $prev in
        --camera)
          mapfile -t COMPREPLY < <(compgen -W "$(compgen -G '/dev/video*') replay:" -- "$cur")
          [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == replay: ]] && compopt -o nospace 2>/dev/null
          return
          ;;
        --timeout) return ;;
      esac
      ;;
  esac

  if [[ -n $values ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
  elif [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ $command == encode || $command == decode ]]; then
    _qr2d_files -f
  fi
}

complete -F _qr2d qr2d
