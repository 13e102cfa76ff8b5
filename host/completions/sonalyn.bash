# bash completion for sonalyn: its commands, their options, and the names of
# the devices there are now, as `sonalyn list` shows them.
_sonalyn() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "list default next rename test-sound prefer --help --version" -- "$cur")
        return
    fi
    local options kind="" names=1
    case ${COMP_WORDS[1]} in
    list) options="--json --outputs --inputs --all --help" names=0 ;;
    next) options="--input --quiet --help" names=0 ;;
    default)
        options="--input --quiet --help" kind=--outputs
        [[ " ${COMP_WORDS[*]} " == *" --input "* ]] && kind=--inputs
        ;;
    rename)
        options="--clear --output --input --help"
        [[ " ${COMP_WORDS[*]} " == *" --output "* ]] && kind=--outputs
        [[ " ${COMP_WORDS[*]} " == *" --input "* ]] && kind=--inputs
        ;;
    test-sound) options="--help" kind=--outputs ;;
    prefer)
        options="--input --json --clear --help" kind=--outputs
        [[ " ${COMP_WORDS[*]} " == *" --input "* ]] && kind=--inputs
        ;;
    *) return ;;
    esac
    if [[ $cur == -* || $names == 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        return
    fi
    # The word typed so far, without an opening quote; names match in any case.
    local typed=${cur#[\"\']} shown
    COMPREPLY=()
    while IFS=$'\t' read -r shown _; do
        shown=${shown:2}
        [[ ${shown,,} == "${typed,,}"* ]] && COMPREPLY+=("$(printf '%q' "$shown")")
    done < <(sonalyn list $kind 2>/dev/null)
}
complete -F _sonalyn sonalyn
