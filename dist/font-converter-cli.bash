# bash completion for font-converter-cli                       -*- shell-script -*-

# Adds each line of standard input that starts with the word being completed,
# quoted for the shell ("Bold Italic" becomes Bold\ Italic).
_font_converter_cli_lines()
{
    local line
    while IFS= read -r line; do
        [[ $line == "$1"* ]] && COMPREPLY+=("$(printf '%q' "$line")")
    done
}

_font_converter_cli()
{
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # "--style=Bo": bash splits the word at "=" into "--style" "=" "Bo".
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    case $prev in
        --font)
            _font_converter_cli_lines "$cur" < <("${COMP_WORDS[0]}" --list-fonts 2>/dev/null)
            return
            ;;
        --style)
            # A list: complete the style after the last comma.
            local done=
            [[ $cur == *,* ]] && done=${cur%,*},
            _font_converter_cli_lines "${cur##*,}" <<<$'Regular\nBold\nItalic\nBold Italic'
            local i
            [[ -n $done ]] && for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=$(printf '%q' "$done")${COMPREPLY[i]}; done
            return
            ;;
        --codepage)
            COMPREPLY=($(compgen -W '874 1250 1251 1252 1253 1254 1255 1256 1257 1258' -- "$cur"))
            return
            ;;
        --output-dir)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return
            ;;
        --font-file | --output | -o | --check | --preview | --range-from | --project | --save-project | --take-edits)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -f -- "$cur"))
            return
            ;;
        --size | --range | --dpi | --glyph | --budget | --face)
            return  # free text
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--font --font-file --face --size --style --range
            --range-from --glyph --fixed-width --tabular-digits --invert --budget
            --cdata --scan-x --dpi --codepage -o --output
            --output-dir --check --preview --project --save-project --take-edits
            --keep-fixes --drop-fixes --list-fonts -h --help --version' -- "$cur"))
    fi
} &&
    complete -F _font_converter_cli font-converter-cli

# ex: filetype=sh
