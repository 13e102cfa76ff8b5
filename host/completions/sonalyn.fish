# fish completion for sonalyn: its commands, their options, and the names of
# the devices there are now, as `sonalyn list` shows them.
function __sonalyn_names
    sonalyn list $argv 2>/dev/null | string sub -s 3 | string split -f 1 \t
end
complete -c sonalyn -f
complete -c sonalyn -n __fish_use_subcommand -a 'list default next rename test-sound prefer'
complete -c sonalyn -l help
complete -c sonalyn -n __fish_use_subcommand -l version
complete -c sonalyn -n '__fish_seen_subcommand_from list' -l json -l outputs -l inputs -l all
complete -c sonalyn -n '__fish_seen_subcommand_from default next' -l input -l quiet
complete -c sonalyn -n '__fish_seen_subcommand_from rename' -l clear -l output -l input
complete -c sonalyn -n '__fish_seen_subcommand_from prefer' -l input -l json -l clear
complete -c sonalyn -n '__fish_seen_subcommand_from default; and not __fish_contains_opt input' -a '(__sonalyn_names --outputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from default; and __fish_contains_opt input' -a '(__sonalyn_names --inputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from test-sound' -a '(__sonalyn_names --outputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from rename; and __fish_contains_opt output' -a '(__sonalyn_names --outputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from rename; and __fish_contains_opt input' -a '(__sonalyn_names --inputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from rename; and not __fish_contains_opt output input' -a '(__sonalyn_names)'
complete -c sonalyn -n '__fish_seen_subcommand_from prefer; and not __fish_contains_opt input' -a '(__sonalyn_names --outputs)'
complete -c sonalyn -n '__fish_seen_subcommand_from prefer; and __fish_contains_opt input' -a '(__sonalyn_names --inputs)'
