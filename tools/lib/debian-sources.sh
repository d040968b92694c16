# Shared by tools/build-windows and tools/build-web: the packages a tool needs installed, Debian source
# packages fetched through a private apt source list (the machine's own apt sources are only read), checked
# against the SHA-256 kept in the repository, unpacked with Debian's patches, and each library built once
# into a cache folder named by a hash of everything it is made from.
#
# The sourcing tool sets, before calling these functions:
#   TOOL            its name, for messages
#   CACHE           its cache folder (apt/, work/ and the libraries' folders go below it)
#   SOURCE_DIR      where the fetched source files are kept
#   SOURCES_SHA256  its list of source files and their SHA-256 (sha256sum's lines, # comments)
#   SUITES          the Debian suites whose source indexes are searched
#   PINNED          an array of source packages as <name>=<version>
#   packages        an array of the Debian packages the tool needs installed
# and may define check_built (run in the library's folder once it is built; the default does nothing).

say() { echo "$TOOL: $*"; }
die() { echo "$TOOL: $*" >&2; exit 1; }

# --- stage timing -------------------------------------------------------------------------------------------
# <TOOL>_TIMES=<file> (BUILD_WINDOWS_TIMES, BUILD_WEB_TIMES) appends "stage<TAB>seconds" lines.
stage_start=0
begin_stage() { stage_start=$(date +%s.%N); }
end_stage() {
  local times_var
  times_var=$(echo "${TOOL}_TIMES" | tr 'a-z-' 'A-Z_')
  [ -n "${!times_var:-}" ] || return 0
  printf '%s\t%.1f\n' "$1" "$(echo "$(date +%s.%N) - $stage_start" | bc)" >>"${!times_var}"
}

# --- packages -----------------------------------------------------------------------------------------------
install_packages() {
  local missing=() package
  for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "run as root to install: ${missing[*]}"
    as_root=(sudo)
  fi
  say "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  local try
  for try in 1 2 3 4 5; do   # another apt may hold the lists' lock for a while
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -q && break
    [ $try -lt 5 ] || die "apt-get update failed"
    sleep 20
  done
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
}

# --- sources ------------------------------------------------------------------------------------------------
expected_files() { grep -v '^#' "$SOURCES_SHA256" | awk '{print $2}'; }

# apt with a source list, lists and caches of its own: the machine's apt configuration is only read.
private_apt() {
  local dir=$CACHE/apt
  apt-get -q -o Dir::Etc::SourceList="$dir/sources.sources" -o Dir::Etc::SourceParts=- \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root "$@"
}

write_source_list() {
  mkdir -p "$CACHE/apt/lists/partial" "$CACHE/apt/cache/archives/partial"
  cat >"$CACHE/apt/sources.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SUITES
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}

# Fetches the files SOURCES_SHA256 names that are not here yet. apt resolves each pinned version in the
# signed index and apt-helper checks each download against the index's hash. (apt-get source --download-only
# would also try the files this mirror does not serve, mpg123's upstream signature and openal-soft 1.24.2's
# .dsc and Debian changes, and fail.)
fetch_sources() {
  mkdir -p "$SOURCE_DIR"
  local missing=() file
  for file in $(expected_files); do [ -f "$SOURCE_DIR/$file" ] || missing+=("$file"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  write_source_list
  private_apt update >"$CACHE/apt/update.log" 2>&1 || die "apt-get update of the private source list failed: see $CACHE/apt/update.log"
  local uris
  uris=$(private_apt source --print-uris "${PINNED[@]}" 2>/dev/null | grep "^'") \
    || die "apt-get source cannot resolve the pinned versions: ${PINNED[*]}"
  for file in "${missing[@]}"; do
    local line uri hash
    line=$(awk -v f="$file" '$2 == f' <<<"$uris")
    [ -n "$line" ] || die "$file is not in the Debian source index"
    uri=$(awk '{print $1}' <<<"$line" | tr -d "'")
    hash=$(awk '{print $4}' <<<"$line")
    /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$uri" "$SOURCE_DIR/$file.part" "$hash" \
      >>"$CACHE/apt/download.log" 2>&1 || die "cannot download $uri: see $CACHE/apt/download.log"
    mv "$SOURCE_DIR/$file.part" "$SOURCE_DIR/$file"
  done
  say "fetched ${#missing[@]} source files"
}

# Every file against the hash kept in the repository; a file that differs is set aside and stops the build.
verify_sources() {
  local hash file actual
  while read -r hash file; do
    actual=$(sha256sum "$SOURCE_DIR/$file" | awk '{print $1}')
    if [ "$actual" != "$hash" ]; then
      mv "$SOURCE_DIR/$file" "$SOURCE_DIR/$file.rejected"
      die "$file: SHA-256 $actual, expected $hash ($SOURCES_SHA256); set aside as $file.rejected"
    fi
  done < <(grep -v '^#' "$SOURCES_SHA256")
}

# --- unpacking ----------------------------------------------------------------------------------------------
# Unpacks a source package into $work/src: the upstream tarball, then Debian's patches in their order, less
# those named in $3 (patches of autotools inputs would need the autotools to run again).
unpack() {
  local upstream=$1 debian=${2:-} skip_patches=${3:-}
  rm -rf "$work" && mkdir -p "$work/src"
  tar xf "$SOURCE_DIR/$upstream" -C "$work/src" --strip-components=1
  [ -n "$debian" ] || return 0
  tar xf "$SOURCE_DIR/$debian" -C "$work/src"
  local patch
  while read -r patch _; do
    case " $skip_patches " in *" $patch "*) continue ;; esac
    patch -d "$work/src" -p1 -s --no-backup-if-mismatch <"$work/src/debian/patches/$patch" \
      || die "$debian: its $patch does not apply"
  done < <(grep -v -e '^#' -e '^$' "$work/src/debian/patches/series")
}

# --- the cached libraries -----------------------------------------------------------------------------------
declare -A lib_version=() lib_recipe=() lib_deps=() lib_key=() lib_dir=()

# plan <name> <Debian version> <recipe> [<library it builds on>...]: where the library's build lives in the
# cache, named by a hash of everything it is made from ($toolchain: the caller's identity of its compilers).
plan() {
  local name=$1 version=$2 recipe=$3; shift 3
  local dep dep_keys=""
  for dep in "$@"; do dep_keys+="$dep ${lib_key[$dep]}"$'\n'; done
  local key
  key=$({
    echo "$name $version"
    grep -E " ${name}_" "$SOURCES_SHA256" || true
    declare -f "$recipe"
    echo "$toolchain"
    echo "$dep_keys"
  } | sha256sum | cut -c1-16)
  lib_version[$name]=$version lib_recipe[$name]=$recipe lib_deps[$name]="$*" lib_key[$name]=$key
  lib_dir[$name]=$CACHE/$name-${version//:/_}-$key
}

check_built() { :; }

# build <name>: builds the library into its cache folder, unless it is there. The recipe runs in $work/src
# and installs into $prefix; $deps holds the prefixes of the libraries it builds on (a CMake list).
build() {
  local name=$1 dir=${lib_dir[$1]} version=${lib_version[$1]} recipe=${lib_recipe[$1]}
  if [ -f "$dir/done" ]; then
    say "$name $version: cached"
    return 0
  fi
  begin_stage
  local deps="" dep
  for dep in ${lib_deps[$name]}; do deps+="${deps:+;}${lib_dir[$dep]}/prefix"; done
  local work=$CACHE/work/$name prefix=$dir/prefix log=$CACHE/work/$name.log
  rm -rf "$dir" && mkdir -p "$dir" "$CACHE/work"
  # In the background, so that errexit holds inside the recipe (a subshell tested by || would ignore it).
  local status=0
  ( "$recipe" ) >"$log" 2>&1 &
  wait $! || status=$?
  [ $status -eq 0 ] || { tail -n 30 "$log" >&2; die "$name $version: build failed; the whole log is in $log"; }
  check_built
  mv "$log" "$dir/build.log"
  rm -rf "$work"
  touch "$dir/done"
  end_stage "$name"
  say "$name $version: built ($(du -sh "$dir/prefix" | cut -f1))"
}
