#!/usr/bin/env bash
# Starts the client from the build's bin folder with a demo profile under the
# build folder (its own HOME and XDG folders, never the user's).
#
# Without VELMORA_SERVER the local conference, REST, IM and OAuth servers of
# tests/peer are started on free loopback ports with the shared demo
# configuration, the demo Google and Facebook sign-in, contacts imports and calendar exports point at the OAuth one, the profile points the client at them (web service
# 127.0.0.1; IM over TLS with the build's test CA), a scripted participant
# with a test-pattern camera joins the demo meeting, and all of them are
# stopped when the client exits. The REST server tells the IM server of
# changed meetings, so that their owners get the IM notice. What a second
# client needs is written to servers.env in the run home (scripts/run-second.sh).
# With VELMORA_SERVER=HOST:PORT the profile points at
# that front server instead (web service VELMORA_WEB_SERVICE, default
# http://HOST/) and no local server is started.
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
# The bin folder is this script's own argument; what follows goes to the client.
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$bin/.." && pwd)

. "$(dirname "$0")/client-checks.sh"
client_checks "Run it under a virtual display: xvfb-run -a make run"

# The test-pattern camera and the test tone stand in where the machine has
# no camera or microphone (VELMORA_TEST_DEVICES=0 leaves them out, as on a
# user's machine). First, which devices the client will list.
export VELMORA_TEST_DEVICES="${VELMORA_TEST_DEVICES:-1}"
if [ -x "$bin/velmora-devices" ]; then
  timeout 20 "$bin/velmora-devices" || echo "Velmora: the machine's devices could not be listed"
fi

# VELMORA_RUN_HOME moves the profile and the servers' files elsewhere (the
# end-to-end test keeps its own).
home="${VELMORA_RUN_HOME:-$build/run-home}"
mkdir -p "$home"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"

if [ -n "${VELMORA_SERVER:-}" ]; then
  web=${VELMORA_WEB_SERVICE:-http://${VELMORA_SERVER%:*}/}
  "$bin/velmora-profile" --front "$VELMORA_SERVER" --web "$web"
  echo "Velmora: front server $VELMORA_SERVER, web service $web, profile in $home"
  exec "$bin/Velmora" "$@"
fi

config="$root/tests/peer/demo/velmora-demo.json"
log="$home/peer_conference.log"
# The server runs until its standard input closes; the coprocess keeps it open.
coproc SERVER { exec "$bin/peer_conference" --port 0 --config "$config" 2>"$log"; }
server_pid=$SERVER_PID
cleanup() { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

port=""
while read -r -t 20 word value <&"${SERVER[0]}"; do
  if [ "$word" = "PORT" ]; then port=$value; break; fi
done
if [ -z "$port" ]; then
  echo "The local conference server did not start; see $log"
  exit 1
fi
# What a media server needs open: its TCP port, and its UDP port for sound
# and pictures (without it they stay on the TCP connection).
media_tcp=""; media_udp=""
while read -r -t 5 word value <&"${SERVER[0]}"; do
  if [ "$word" = "MEDIAPORT" ]; then media_tcp=$value; fi
  if [ "$word" = "MEDIAUDPPORT" ]; then media_udp=$value; break; fi
done
[ -n "$media_tcp" ] && echo "Velmora: media server on TCP port $media_tcp, UDP port ${media_udp:-none}"

# The local OAuth provider for the demo Google and Facebook sign-in; it ends
# when its input pipe closes.
oauth_log="$home/peer_oauth.log"
oauth_out="$home/peer_oauth.out"
oauth_fifo="$home/peer_oauth.in"
rm -f "$oauth_fifo" "$oauth_out"
mkfifo "$oauth_fifo"
"$bin/peer_oauth" --port 0 --config "$config" <"$oauth_fifo" >"$oauth_out" 2>"$oauth_log" &
oauth_pid=$!
exec 6>"$oauth_fifo"
cleanup() {
  exec 6>&- || true
  kill "$server_pid" "$oauth_pid" 2>/dev/null || true
  wait "$server_pid" "$oauth_pid" 2>/dev/null || true
}
oauth_port=""
for _ in $(seq 1 200); do
  oauth_port=$(awk '$1 == "PORT" {print $2}' "$oauth_out" 2>/dev/null || true)
  if [ -n "$oauth_port" ]; then break; fi
  sleep 0.1
done
if [ -z "$oauth_port" ]; then
  echo "The local OAuth provider did not start; see $oauth_log"
  exit 1
fi
oauth="http://127.0.0.1:$oauth_port"

# The provider entries reach the client only in an enciphered
# thirdconfig.data. A demo key pair is made once per build folder; its private
# half stays in the run home (owner only) and the client is given the public
# half and the data folder through its two start-up settings.
key_dir="$home/datafile"
data_dir="$home/data"
mkdir -p "$key_dir" "$data_dir"
chmod 700 "$key_dir"
if [ ! -f "$key_dir/demo.key" ]; then
  "$bin/velmora-datafile" genkey "$key_dir/demo.key" >/dev/null
fi
grep -E '^(modulus|public-exponent|size-mask|key-text-mask)=' "$key_dir/demo.key" >"$key_dir/demo-public.key"
cat >"$key_dir/thirdconfig.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<root>
  <ThirdLogin>
    <Third>
      <ThirdName>Google</ThirdName>
      <ClientID>velmora-demo-google</ClientID>
      <Scope>email profile</Scope>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/google/auth</OAuthUrl>
      <TokenUrl>$oauth/google/token</TokenUrl>
      <ResultUrl>$oauth/google/userinfo/v2/me</ResultUrl>
    </Third>
    <Third>
      <ThirdName>Facebook</ThirdName>
      <ClientID>velmora-demo-facebook</ClientID>
      <Scope>email,public_profile</Scope>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/facebook/auth</OAuthUrl>
      <TokenUrl>$oauth/facebook/token</TokenUrl>
      <ResultUrl>$oauth/facebook/me?fields=id,name,email,first_name,last_name,locale</ResultUrl>
    </Third>
  </ThirdLogin>
  <ThirdContacts>
    <Third>
      <ThirdName>Google</ThirdName>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/google/auth?client_id=velmora-demo-google&amp;scope=contacts.readonly</OAuthUrl>
      <TokenUrl>$oauth/google/token</TokenUrl>
      <ResultUrl>$oauth/google/m8/feeds/contacts/default/full?alt=json&amp;max-results=5000</ResultUrl>
      <ResultRequestHeader></ResultRequestHeader>
    </Third>
    <Third>
      <ThirdName>Outlook</ThirdName>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/outlook/auth?client_id=velmora-demo-outlook&amp;scope=contacts.read</OAuthUrl>
      <TokenUrl>$oauth/outlook/token</TokenUrl>
      <ResultUrl>$oauth/outlook/api/v2.0/me/contacts</ResultUrl>
      <ResultRequestHeader></ResultRequestHeader>
    </Third>
  </ThirdContacts>
  <ThirdCalendar>
    <Third>
      <ThirdName>Google</ThirdName>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/google/auth?client_id=velmora-demo-google&amp;scope=calendar.events&amp;redirect_uri=velmora_receive_result_url</OAuthUrl>
      <TokenUrl>$oauth/google/token</TokenUrl>
      <ResultUrl>$oauth/google/calendar/v3/calendars/primary/events</ResultUrl>
    </Third>
    <Third>
      <ThirdName>Outlook</ThirdName>
      <RedirectUrl>$oauth/done</RedirectUrl>
      <OAuthUrl>$oauth/outlook/auth?client_id=velmora-demo-outlook&amp;scope=calendars.readwrite&amp;redirect_uri=velmora_receive_result_url</OAuthUrl>
      <TokenUrl>$oauth/outlook/token</TokenUrl>
      <ResultUrl>$oauth/outlook/api/v2.0/me/events</ResultUrl>
    </Third>
  </ThirdCalendar>
</root>
XML
"$bin/velmora-datafile" encipher --key-file "$key_dir/demo.key" "$key_dir/thirdconfig.xml" "$data_dir/thirdconfig.data"
rm -f "$key_dir/thirdconfig.xml"
# The client configuration names the client's product and build, which the
# update check sends (the local web service offers build 120, older than
# this one, so the check says the client is up to date; UPDATE=newer
# offers a newer one), and the
# online-support page's messenger and the size of its area; the demo has no
# messenger (the installed page says so) and no access token.
cat >"$key_dir/config.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<root>
  <ProductID>VLWIN001</ProductID>
  <BuildNum>30803</BuildNum>
  <Intercom>
    <AppId>velmora-demo</AppId>
    <AppVersionDesc>Velmora version</AppVersionDesc>
    <AppDeviceDesc>Velmora device</AppDeviceDesc>
    <AppOsName>Linux</AppOsName>
    <Width>400</Width>
    <Height>560</Height>
  </Intercom>
</root>
XML
"$bin/velmora-datafile" encipher --key-file "$key_dir/demo.key" "$key_dir/config.xml" "$data_dir/config.data"
rm -f "$key_dir/config.xml"
export VELMORA_DATA_FOLDER="$data_dir"
export VELMORA_DATA_FILE_KEY="$key_dir/demo-public.key"

# The local IM server, over TLS with the test key and CA made by the build
# (build/testtls); it also ends when its input pipe closes. It starts before
# the REST server, which tells its events port of changed meetings.
tls_dir="$build/testtls"
if [ ! -f "$tls_dir/server.pem" ] || [ ! -f "$tls_dir/ca.pem" ]; then
  echo "The test TLS material is missing in $tls_dir; run 'make build' first."
  exit 1
fi
im_log="$home/peer_im.log"
im_out="$home/peer_im.out"
im_fifo="$home/peer_im.in"
rm -f "$im_fifo" "$im_out"
mkfifo "$im_fifo"
"$bin/peer_im" --port 0 --tls-port 0 --tls-key "$tls_dir/server.pem" --events-port 0 --config "$config" \
  <"$im_fifo" >"$im_out" 2>"$im_log" &
im_pid=$!
exec 5>"$im_fifo"
cleanup() {
  exec 5>&- || true
  exec 6>&- || true
  kill "$server_pid" "$oauth_pid" "$im_pid" 2>/dev/null || true
  wait "$server_pid" "$oauth_pid" "$im_pid" 2>/dev/null || true
}
im_port=""
im_events_port=""
for _ in $(seq 1 200); do
  im_port=$(awk '$1 == "TLSPORT" {print $2}' "$im_out" 2>/dev/null || true)
  im_events_port=$(awk '$1 == "EVENTPORT" {print $2}' "$im_out" 2>/dev/null || true)
  if [ -n "$im_port" ] && [ -n "$im_events_port" ]; then break; fi
  sleep 0.1
done
if [ -z "$im_port" ] || [ -z "$im_events_port" ]; then
  echo "The local IM server did not start; see $im_log"
  exit 1
fi

# The local REST server over TLS; its CA is made when it starts and is the only
# one the profile trusts for the REST roots. It checks external sign-ins with
# the OAuth provider. It ends when this script's end of its input pipe closes.
rest_log="$home/peer_rest.log"
rest_out="$home/peer_rest.out"
rest_fifo="$home/peer_rest.in"
rm -f "$rest_fifo" "$rest_out"
mkfifo "$rest_fifo"
"$bin/peer_rest" --port 0 --config "$config" --oauth "$oauth" --im-events "$im_events_port" <"$rest_fifo" >"$rest_out" 2>"$rest_log" &
rest_pid=$!
exec 4>"$rest_fifo"
bramble_pid=""
participant_pid=""
soap_pid=""
cleanup() {
  exec 4>&- || true
  exec 5>&- || true
  exec 6>&- || true
  exec 7>&- || true
  rm -f "$home/servers.env"
  kill $participant_pid "$server_pid" "$oauth_pid" "$rest_pid" $im_pid $soap_pid $bramble_pid $http_pid 2>/dev/null || true
  wait $participant_pid "$server_pid" "$oauth_pid" "$rest_pid" $im_pid $soap_pid $bramble_pid $http_pid 2>/dev/null || true
}
tls_port=""
ca_file=""
for _ in $(seq 1 200); do
  tls_port=$(awk '$1 == "TLSPORT" {print $2}' "$rest_out" 2>/dev/null || true)
  ca_file=$(awk '$1 == "CAFILE" {print $2}' "$rest_out" 2>/dev/null || true)
  if [ -n "$tls_port" ] && [ -n "$ca_file" ]; then break; fi
  sleep 0.1
done
if [ -z "$tls_port" ] || [ -z "$ca_file" ]; then
  echo "The local REST server did not start; see $rest_log"
  exit 1
fi

# VELMORA_UPDATE=newer (`make run UPDATE=newer`): the web service offers a
# newer version than this build, whose package the local download server
# serves over TLS (the build's test CA, which the profile trusts for
# updates) slowly enough to watch its progress. The offer names no checksum,
# as the real service's offer does not, so the client downloads the package
# and shows it rather than run it.
update_args=()
update_profile=()
http_pid=""
case "${VELMORA_UPDATE:-}" in
  "") ;;
  newer)
    update_files="$home/update"
    rm -rf "$update_files"
    mkdir -p "$update_files"
    package="$update_files/Velmora.run"
    cp "$root/tests/data/upgrade/velmora-test-installer.sh" "$package"
    # A package of a few megabytes, so that the progress bar moves.
    head -c 4000000 /dev/zero | tr '\0' '#' | fold -w 79 >>"$package"
    http_out="$home/peer_http.out"
    rm -f "$http_out"
    "$bin/peer_http" --port 0 --root "$update_files" --tls-port 0 --tls-key "$tls_dir/server.pem" \
      --chunk-delay 60 >"$http_out" 2>"$home/peer_http.log" &
    http_pid=$!
    http_tls_port=""
    for _ in $(seq 1 200); do
      http_tls_port=$(awk '$1 == "TLSPORT" {print $2}' "$http_out" 2>/dev/null || true)
      if [ -n "$http_tls_port" ]; then break; fi
      sleep 0.1
    done
    if [ -z "$http_tls_port" ]; then
      echo "The local download server did not start; see $home/peer_http.log"
      exit 1
    fi
    update_args=(--offer-build 99999 --offer-version 3.9.0 --offer-upgrade 0
      --offer-address "https://127.0.0.1:$http_tls_port/Velmora.run"
      --offer-notes "Velmora 3.9.0 (demo offer of make run UPDATE=newer)")
    update_profile=(--update-ca-file "$tls_dir/ca.pem")
    ;;
  *)
    echo "UPDATE=${VELMORA_UPDATE} is not known; UPDATE=newer offers a newer version."
    exit 1
    ;;
esac

# The local account web service (invitation texts and mails, the version
# offer).
soap_log="$home/peer_soap.log"
soap_out="$home/peer_soap.out"
"$bin/peer_soap" --port 0 --config "$config" "${update_args[@]}" >"$soap_out" 2>"$soap_log" &
soap_pid=$!
soap_port=""
for _ in $(seq 1 200); do
  soap_port=$(awk '$1 == "PORT" {print $2}' "$soap_out" 2>/dev/null || true)
  if [ -n "$soap_port" ]; then break; fi
  sleep 0.1
done
if [ -z "$soap_port" ]; then
  echo "The local web service did not start; see $soap_log"
  exit 1
fi

# The local Bramble device server with the demo devices.
bramble_log="$home/peer_bramble.log"
bramble_out="$home/peer_bramble.out"
bramble_fifo="$home/peer_bramble.in"
rm -f "$bramble_fifo" "$bramble_out"
mkfifo "$bramble_fifo"
"$bin/peer_bramble" --port 0 --config "$config" <"$bramble_fifo" >"$bramble_out" 2>"$bramble_log" &
bramble_pid=$!
exec 7>"$bramble_fifo"
bramble_port=""
for _ in $(seq 1 200); do
  bramble_port=$(awk '$1 == "PORT" {print $2}' "$bramble_out" 2>/dev/null || true)
  if [ -n "$bramble_port" ]; then break; fi
  sleep 0.1
done
if [ -z "$bramble_port" ]; then
  echo "The local Bramble device server did not start; see $bramble_log"
  exit 1
fi

# A scripted participant ("Demo Camera") joins the demo meeting and sends its
# test-pattern camera, so a user joining it sees a remote tile and row. It
# keeps its settings in a home of its own, and never reaches the user's sound
# server: its devices are the test ones.
participant_home="$home/participant"
mkdir -p "$participant_home"
HOME="$participant_home" XDG_CONFIG_HOME="$participant_home/.config" XDG_DATA_HOME="$participant_home/.local/share" \
  PULSE_SERVER="unix:$participant_home/no-sound-server" \
  "$bin/peer_participant" "$port" >"$home/peer_participant.out" 2>"$home/peer_participant.log" &
participant_pid=$!

profile_args=(--front "127.0.0.1:$port" --web "http://127.0.0.1:$soap_port/ParlaneApi/plService"
  --api-root "https://127.0.0.1:$tls_port/api" --local-root "https://127.0.0.1:$tls_port/local" --ca-file "$ca_file"
  --im "127.0.0.1:$im_port" --im-tls --im-ca-file "$tls_dir/ca.pem" --r7 "127.0.0.1:$bramble_port"
  "${update_profile[@]}")
"$bin/velmora-profile" "${profile_args[@]}"
# What a second client needs to join these servers (scripts/run-second.sh,
# `make run-second`): one setting a line, removed when this run ends.
{
  echo "pid=$$"
  echo "data_folder=$data_dir"
  echo "data_file_key=$key_dir/demo-public.key"
  for arg in "${profile_args[@]}"; do echo "profile=$arg"; done
} >"$home/servers.env"
echo "Velmora: local conference server on 127.0.0.1:$port (log $log), REST on https://127.0.0.1:$tls_port," \
  "IM over TLS on 127.0.0.1:$im_port (log $im_log), Bramble devices on 127.0.0.1:$bramble_port (log $bramble_log), demo Google/Facebook sign-in at $oauth, profile in $home;" \
  "a scripted participant with a test-pattern camera waits in the demo meeting"
if [ ${#update_args[@]} -gt 0 ]; then
  echo "Velmora: the web service offers version 3.9.0; its package comes from https://127.0.0.1:$http_tls_port (log $home/peer_http.log)"
fi
set +e
"$bin/Velmora" "$@"
rc=$?
set -e
if [ ${#update_args[@]} -gt 0 ]; then
  downloaded=$(find "$XDG_DATA_HOME" -name 'Velmora_*.run' 2>/dev/null | head -n 1)
  if [ -n "$downloaded" ]; then echo "Velmora: the downloaded package is $downloaded"; fi
fi
exit $rc
