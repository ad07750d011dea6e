#!/bin/sh
# Installs Velmora Corvane for the current user, from the folder this script was unpacked with:
#   the VST3 bundle into ~/.vst3, the LV2 bundle into ~/.lv2,
#   the Standalone ("Velmora Corvane") and the renderer (corvane-render) into ~/.local/bin.
# ./install.sh --uninstall removes those again. Nothing else in those folders is touched.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
bin_dir="$HOME/.local/bin"

uninstall=0
case "${1:-}" in
    --uninstall) uninstall=1 ;;
    "") ;;
    *) echo "usage: ./install.sh [--uninstall]" >&2; exit 2 ;;
esac

# Replaces our bundle as a whole: the new copy is made beside it first, so a failed copy leaves the old one.
bundle() {
    if [ $uninstall = 1 ]; then
        rm -rf "$2/$1"
        echo "removed   $2/$1"
        return
    fi
    mkdir -p "$2"
    staging=$(mktemp -d "$2/.corvane-install.XXXXXX")
    cp -R "$here/$1" "$staging/"
    rm -rf "$2/$1"
    mv "$staging/$1" "$2/$1"
    rmdir "$staging"
    echo "installed $2/$1"
}

program() {
    if [ $uninstall = 1 ]; then
        rm -f "$bin_dir/$1"
        echo "removed   $bin_dir/$1"
        return
    fi
    mkdir -p "$bin_dir"
    cp "$here/$1" "$bin_dir/.$1.new"
    chmod 755 "$bin_dir/.$1.new"
    mv "$bin_dir/.$1.new" "$bin_dir/$1"
    echo "installed $bin_dir/$1"
    # The programs use the system's shared libraries; name any this system lacks.
    missing=$(ldd "$bin_dir/$1" 2>/dev/null | awk '/not found/ { print $1 }' | tr '\n' ' ')
    if [ -n "$missing" ]; then
        echo "note: $1 needs ${missing}(Debian and Ubuntu: sudo apt install libebur128-1 libflac12 libfreetype6 libasound2)"
    fi
}

bundle "Velmora Corvane.vst3" "$vst3_dir"
bundle "Velmora Corvane.lv2" "$lv2_dir"
program "Velmora Corvane"
program corvane-render

if [ $uninstall = 0 ]; then
    case ":$PATH:" in
        *":$bin_dir:"*) ;;
        *) echo "note: $bin_dir is not on your PATH" ;;
    esac
fi
