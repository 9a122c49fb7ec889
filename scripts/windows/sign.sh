#!/usr/bin/env bash
# Signs Windows files (programs, libraries, setups, MSI packages) with Authenticode, in place,
# with osslsigncode. The identity comes from outside the tree, by these variables:
#   MZ_SIGN_PKCS12         a PKCS#12 file holding the code-signing certificate, its chain and key
#   MZ_SIGN_PASSWORD_FILE  a file holding its password (first line)
# or, with a hardware token:
#   MZ_SIGN_PKCS11_MODULE  the token's PKCS#11 module (e.g. /usr/lib/x86_64-linux-gnu/opensc-pkcs11.so)
#   MZ_SIGN_PKCS11_KEY     the key's PKCS#11 URI (e.g. "pkcs11:token=Tervo;object=codesign")
#   MZ_SIGN_CERTS          the certificate and its chain, PEM
#   MZ_SIGN_PASSWORD_FILE  the token's PIN (first line), optional
# and in both cases, optional:
#   MZ_SIGN_TIMESTAMP_URL  an RFC 3161 timestamp server (for example http://timestamp.digicert.com)
# With none of them the build signs with a throw-away test authority of its own, made once in
# build/windows/signing (test-ca.pem is its certificate): the signing path runs on every build,
# and nothing signed so is trusted anywhere but in the tests.
#   scripts/windows/sign.sh FILE...
#   scripts/windows/sign.sh --test-ca      prints the test authority's certificate file
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
readonly test_dir=$root/build/windows/signing
log() { echo "sign.sh: $*" >&2; }

# The test authority and a code-signing certificate it issued, made once.
make_test_identity() {
    [[ -f $test_dir/signer.p12 ]] && return 0
    mkdir -p "$test_dir"
    local work
    work=$(mktemp -d)
    openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Monitor Zelnor test authority" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        -keyout "$work/ca.key" -out "$work/test-ca.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=Monitor Zelnor test signer/O=Tervo" \
        -keyout "$work/signer.key" -out "$work/signer.csr" 2>/dev/null
    printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=codeSigning" >"$work/signer.ext"
    openssl x509 -req -in "$work/signer.csr" -CA "$work/test-ca.pem" -CAkey "$work/ca.key" \
        -CAcreateserial -days 3650 -extfile "$work/signer.ext" -out "$work/signer.pem" 2>/dev/null
    od -An -N12 -tx1 /dev/urandom | tr -d ' \n' >"$work/password"
    openssl pkcs12 -export -inkey "$work/signer.key" -in "$work/signer.pem" \
        -certfile "$work/test-ca.pem" -passout "file:$work/password" -out "$work/signer.p12"
    mv "$work/test-ca.pem" "$work/signer.p12" "$work/password" "$test_dir/"
    rm -rf "$work"
    log "made the test signing authority in $test_dir"
}

# The identity's options for osslsigncode sign.
identity() {
    if [[ -n ${MZ_SIGN_PKCS12:-} ]]; then
        printf '%s\n' -pkcs12 "$MZ_SIGN_PKCS12" -readpass "${MZ_SIGN_PASSWORD_FILE:?MZ_SIGN_PKCS12 needs MZ_SIGN_PASSWORD_FILE}"
    elif [[ -n ${MZ_SIGN_PKCS11_MODULE:-} ]]; then
        printf '%s\n' -pkcs11module "$MZ_SIGN_PKCS11_MODULE" -key "${MZ_SIGN_PKCS11_KEY:?}" \
            -certs "${MZ_SIGN_CERTS:?}"
        [[ -z ${MZ_SIGN_PASSWORD_FILE:-} ]] || printf '%s\n' -readpass "$MZ_SIGN_PASSWORD_FILE"
    else
        make_test_identity
        printf '%s\n' -pkcs12 "$test_dir/signer.p12" -readpass "$test_dir/password"
    fi
    [[ -z ${MZ_SIGN_TIMESTAMP_URL:-} ]] || printf '%s\n' -ts "$MZ_SIGN_TIMESTAMP_URL"
}

if [[ ${1:-} == --test-ca ]]; then
    make_test_identity
    echo "$test_dir/test-ca.pem"
    exit 0
fi
(($#)) || { echo "usage: $0 FILE... | --test-ca" >&2; exit 2; }
mapfile -t options < <(identity)
for file in "$@"; do
    # osslsigncode writes a new file and refuses to overwrite one.
    signed=$file.signing.$$
    rm -f "$signed"
    if ! osslsigncode sign "${options[@]}" -h sha256 -n "Monitor Zelnor" -i "https://tervo.com.br" \
        -in "$file" -out "$signed" >"$signed.log" 2>&1; then
        cat "$signed.log" >&2
        rm -f "$signed" "$signed.log"
        log "could not sign $file"
        exit 1
    fi
    rm -f "$signed.log"
    chmod --reference="$file" "$signed"
    mv "$signed" "$file"
done
