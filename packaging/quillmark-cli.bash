# bash completion for quillmark-cli                          -*- shell-script -*-

_quillmark_cli()
{
    local cur prev words cword
    _init_completion || return

    local commands="list show export import report backup restore check help"

    case $prev in
        --db | --into)
            _filedir -d
            return
            ;;
        -o | --output)
            if [[ ${words[*]} == *" report "* ]]; then
                _filedir pdf
            else
                _filedir
            fi
            return
            ;;
        --mode)
            COMPREPLY=($(compgen -W "0 1 2 3" -- "$cur"))
            return
            ;;
        --level)
            COMPREPLY=($(compgen -W "1 2 3" -- "$cur"))
            return
            ;;
        --paper)
            COMPREPLY=($(compgen -W "a4 letter" -- "$cur"))
            return
            ;;
        --records)
            COMPREPLY=($(compgen -W "all count files transactions links" -- "$cur"))
            return
            ;;
        --field-delimiter)
            COMPREPLY=($(compgen -W ", tab # @" -- "$cur"))
            return
            ;;
        --text-delimiter)
            COMPREPLY=($(compgen -W "\\\" \\' none" -- "$cur"))
            return
            ;;
        --max-size)
            return
            ;;
    esac

    # The command is the first word that is neither an option nor --db's value.
    local i command=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --db) ((i++)) ;;
            -*) ;;
            *)
                command=${words[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "--db --help --version" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local options="--db --help"
    case $command in
        list | check) options+=" --json" ;;
        show) options+=" --mode --level --json" ;;
        export) options+=" -o --records --field-delimiter --text-delimiter --format" ;;
        import) options+=" --dry-run" ;;
        report) options+=" -o --mode --level --paper" ;;
        backup) options+=" --max-size" ;;
        restore) options+=" --into" ;;
        help)
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        import | backup | restore) _filedir ;;
    esac
} &&
    complete -F _quillmark_cli quillmark-cli
