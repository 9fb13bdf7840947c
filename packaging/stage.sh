# What the make-*.sh scripts share (sourced, not run).

# new_stage KIND BUILD DIST VERSION_FILE: sets $dist (DIST, made, as an
# absolute path), $version (read from BUILD/VERSION_FILE), $name
# (tessarel-VERSION), $deb_arch (BUILD/architecture, amd64 when absent) and
# $processor (its processor name: x86_64, aarch64) and $stage, an empty
# folder removed when the script exits.
new_stage() {
  dist=$(mkdir -p "$3" && cd "$3" && pwd)
  version=$(cat "$2/$4")
  deb_arch=amd64
  [ ! -f "$2/architecture" ] || deb_arch=$(cat "$2/architecture")
  case $deb_arch in
    amd64) processor=x86_64 ;;
    arm64) processor=aarch64 ;;
    *) echo "stage: no package for architecture $deb_arch" >&2; exit 1 ;;
  esac
  name=tessarel-$version
  stage=$(mktemp -d "${TMPDIR:-/tmp}/tessarel-$1.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  chmod 0755 "$stage"
}

# place_linux_binaries LINUX_BUILD VST_DIR LV2_DIR CLAP_DIR BIN_DIR: the
# plug-ins that were built and tessarel-render, each into its folder.
place_linux_binaries() {
  local linux=$1
  install -D -m 0644 "$linux/Tessarel.so" "$2/Tessarel.so"
  if [ -d "$linux/Tessarel.lv2" ]; then
    mkdir -p "$3"
    cp -r "$linux/Tessarel.lv2" "$3/"
    find "$3/Tessarel.lv2" -type f -exec chmod 0644 {} + # loaded, not run
  fi
  if [ -f "$linux/Tessarel.clap" ]; then install -D -m 0644 "$linux/Tessarel.clap" "$4/Tessarel.clap"; fi
  install -D -m 0755 "$linux/tessarel-render" "$5/tessarel-render"
}
