#!/bin/sh
# shelvo-lookup when memory runs out: it must report what the window's error
# box would say and end with status 1, not abort.
tool="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'THIS IS BIANMA DATA\r\n' >"$dir/holdings.txt"
# One line of 512 MB (a hole of zeros, nothing on the disk): the whole line is
# held in memory, more than the 256 MB the tool may have.
truncate -s 512M "$dir/holdings.txt"
output=$( (ulimit -v 262144 && "$tool" "$dir/holdings.txt" title x) 2>&1)
status=$?
echo "status $status: $output"
[ "$status" -eq 1 ] && [ "$output" = "shelvo-lookup: std::bad_alloc." ]
