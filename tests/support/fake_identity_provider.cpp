/*
 * Answers the HTTP side of an OpenID Connect code flow inside the test process, and plays the
 * browser that walks through it. The authorize step stores a one-time code with its challenge,
 * nonce, redirect address and client id; the token step takes that entry out, checks the PKCE
 * verifier against it and signs an ID token; the ticket step then accepts an access token issued
 * here. The knobs bend single answers, and codes, tokens, verifiers and tickets are gathered in
 * one list as they pass. The browser is reached through a channel handler that returns while the
 * walk is still running, so its end shows in the finished flag.
 */
#include "support/fake_identity_provider.h"

#include "channel_names.h"
#include "message_channel.h"
#include "services/network/http_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantMap>

#include <cjose/header.h>
#include <cjose/jwk.h>
#include <cjose/jws.h>

#include <cstring>
#include <stdexcept>

namespace {

// The output uses only letters, digits, "-" and "_", so it needs no escaping in a URL or form. 24
// bytes give 32 characters and 32 bytes give 43.
QString randomText(int bytes = 24)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char &c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The padding has to go: JWT parts and PKCE challenges are defined without "=", and token()
// compares the result as plain text. A 32-byte SHA-256 digest becomes 43 characters.
QByteArray b64(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The provider's keys, fixed: making three RSA keys took a second or more
// of every test process that signs in.
const char kRsaJwk[] = R"({"kty":"RSA","e":"AQAB","n":"w2Il73oo29aI36AGkPSnwQdZuPndzKWF32Dqdyxbdz1liHChUy5gXhs74KTMlBTPivoY48TdhGjsqaGtgj1-rt08daGM5DtO9qzxFBTHqXvHsAy_3mkrOVbRGeyktziJlVzYerBKjB8GqiT0tszUaVlV1CwsZwKsjCnfTFz1CC6TYFjxJRC9kTlI3g0qKp8lxP-sHge7BgKSn-YAU6A7LxaSAv2lAeRRhIqP8zYc5FK-1-HVQFCCGl-29MvREGxbHzTl3j4eRtaDRz3fsi52sgcnmonk5womc9Rh5nfMmY2u0QvnFK9FHRWdGJ3JLX67Zr6I01U6fL1IuaeNRCApWQ","d":"I0pvmrVgevDhsS7I8NbYFCQdPy2Ws_ez2hi50QPIk52Z4M6jPRCT5Hub0aRCtX6azDoHU-DDuD5xfORQoEU2RCR-3qpq9fCGf0TWmK92LvVGKNTstSIe5hD53OpjCBsksr9d9K8yD-Qswn_BWeFefpbdy2CdNpADlZ-cj0D9G1hphsK7Tt1CFXvbkZWLO1QAValeBHEkWm_B-HYaJjTt9oAaJG5i5hfd1HuSddjLHTcx9RMDBTcZtqif8HDXlkxNq2M3M5Md19jcU1Wr0TjEEcOym4SoncNwLzrYaklPlIysCPReGInBE0PjHqhf4IC_GlnzzsxoeG7JW_wf6aoU5w","p":"4mJ1pmJ_TUibI_RiOvuvVaA4CgWv8gC4svWoFNwxPiPlkM3SAzKSd-zNRyMoZdaomwNnl2CMJHfxvcm1JNgnOjvrZ2_Lv6l36sDUf2QMqsaPH3hQXfqXRsXjoV3FFm8w8JutLUItXCtx_gTfMlzenIIlsOub-k85F7YHP8H2fjs","q":"3PF4Bk-iYkPAzIymqshQwn54Vj7P_O7AbjLPRx9ZL4KLgdmw6DmjnsiYVlo6hn3YAV-nTD1iW3-rQoMZ33A66-6W2Uxjsq_z67_L-j4jPT2I08hnyFVuj3mgRGAL-f_A08GYqU1LG1JaLmzjRDHaqRUJ27_MCbzAepzvQFp9WXs","dp":"Nsgiti-xpI8EU9AIkUNka3EI_ovfxs0b5NqDYQDjvajMHZ1gy7tKLFEWX7eHSBWI2XIaeEw5vX109zs_ZXoVDAeB8JbiFDA7P4iII4efdRf1fGUN9Z_1SYALlHnvfn1Lt33Ei2YvOdWdkR22sSY-DFuGKWjqZskTBMTcvjX-ow8","dq":"X4_pdAFZoNrhNxfWtqNxms4MynDckO_LN16unHqInq3-HSnFBIx5oqHskdzw117y4JU4zRb3xc-QiXIe7K-kLIvDnzUVIiJMhDkuxou9vi0xUzio-tNIwLHAihJo27as9moT15Zg1-5kpxPdsI9Hnj5FR1DLtaJ4NhBOwyzgbqU","qi":"pDhUwIGUtNLntrN0HLjK0o_BGm6YoE1m33tor2g0ZD_FtMGWyMIKR1uuY1hGsUwtOxo44MyklX11le1S-fKj91d9Vcig3e2m4MKuaVXs17YAqgfyI1dLBURVWW6qDJGWvfpvxCkPxW1zM_UXX8aLs5mXdmeU8IoFkpzJt4urCDI"})";
const char kPsJwk[] = R"({"kty":"RSA","e":"AQAB","n":"yNErdd19illLCDGRmFi7PTBt4B62U4KKZbhUTQEBTGJdRJkrFwV6PG9cBu0-4L8zuuwBWGdoZf2c5A6a_2hKqT3BxgZutRAi2-TYCaGgkjUIEZbjnKsgRKLUK8_U8wQv6Fov2yg_FXvBVxoup_iBsZQaaRwZJdXU8C7e4Wx1_dBYHWUsc5oo_pLamvcmSY81QuXgjFJvt4HzMXImDLEqNgzejkYrXEHQuVtYQP6cOaVdaAt3JjgHhPikezGZXbT1YM0CeM-FW7wGyYzi6FriYrT_R9WJrQLL-uZPc5fuebrG_Ax8bvO8f76HFCouRZfkTIwwM32MvHb-1KlUDs_68w","d":"Hq5-omJ11NZxtU3Ffe5IpT-p-e0XVEkEligEkUNPDHmW4G06fSj0FRm6iMBks_fiknOOfRBHjhWii-GDYvRvO85YtcWz0mwlt00OiOIt40jA89cG7Z_jrTjni84ULhD8tNZaq3RJtyGSV5mDeVxpjFUhd9-4I-S4xP2URgLJQD74c4lT4bpTyq2NIb0SST67hugr9voDRO3BpXhZHF_EcCwkpYbFUCVyAv9-iMv2BfmNlZwsjZ8gJExrvjzVGYP-RZGB1Cet1hriDdEHDZRiZnezHVEQWobHzU-PHY8BfNEPnQhlTzK5i42NhU6mlPwCPbDQQ_0cOjX-dDtAFDsEkQ","p":"6u54DxBFTFXfOuUkFMdPsvC3i_U1rZRbmK0w0k-LUk38Bg7Kc3yDxbO_7A32At4xxRmYBs4cYnH9-EL0hP4mF5dQpCPjcYUJrStyuagg28OzzXEe8kf7j8EONQ8eUL-vZa_APEP2yUrw5a-gWyOryMotRYK70benbLGeXRFAUJs","q":"2tOBUIuyMWMZo97G-YThiA6kK8GhZHZRXiQs6PQellRM9TE9AdCwkLmIds1Xhztm0qVIJm-WJCfaVGgVuUUeojpKwkFZwlZb0_zgSASK62v_FVTUXAoB1Q_NnB1_phDoAp817BBLpq2G6TASLNR9tFRZZTysjkTMfF-x21CgCIk","dp":"aWxDofbaMgwi1Un4K_7Yq-LLatnJkbAOfm_Rhb6-NVvbaVh_zt0kQLaNvD7zk4vj55-5kewx3pdqsVpSYc-uhk2XmWClcs6Rbg0eOWPSAuxKJjnJ-k0E_RhT6Ml1ACVUbxwz9pdFCkU_3sI2Ak_6iWr4b8XfxJdWYTc_amIQa1s","dq":"bI9baxsy1v-EG-EMs4Mx5C7nUXHpYI62RU8LHLLnbcr6tvWrf3gJ8HKq-c1bbBKTK1OmHLNlOCCxVwigJl7dGLx0lDSZlCkFu4CLwA7I4IyeavW_uL2aNRp29clIp5lhkNNti-R1s4YJFSytB6KPjmP-SZQ1QwtsqxNKiDRSgIk","qi":"kBzHadHH1p47jo5fB_VNs895vCWapi4ZJn6L9zBeLDVYZ0VPgIdhOmXufcZU_7n06D5W2l0r-e003m31vd4G5DMnoj1NDWdH5gJcEFkJEzdqo3oTWR8-TgXMBxtbM5QgaYBKk7FDS8wa2ouV4_awo3NtE4FukmMK4nNF2fcA5Bc"})";
const char kStrangerJwk[] = R"({"kty":"RSA","e":"AQAB","n":"wmqwnn-BF_qGhlfjgI1Xy42eCJaHhwhtEkv5uTu1x2n97icJidLAK1zfag2SuHyZRlsd5wMfIl7oQoFQmlIH-ewaq8ZE0aa_Y62GDbdjpSKS3bogB3d_HNgRwrEvIUpHo9kA09CvInKfPSII2PncdFp3yqoFOjfRxmhHAx9Qun5dqwlr5SM5q992Em-brSzQ93yD-sswXdaPeH1LyW2eKhdvC89X4d3M4o8U8e0h3T464X4lLlKq8TR-1E8ktK1NBNQftlWaeZASQCQi7EyKetj5JrgsNjG26Lab4Xt0k01hLt1d4mVnXFC1GhNvABacLsv4l0sgunxlmZBA6Ssn5Q","d":"ArF_hWPu-fyl7kiw6ugVCjRJzG9-F1Q5-JnWBDzWxu60Y8nQKMPjQXvdpNE6fLT4haA_sOKFmlBgx4Jq8gcGu8MLgouHtV9_QXEBuAEX-mLD0JpiamAQ137fI3NDcSK04oj1fo8NTLz0RktJU-za4uoZmenoPSHRVZOTv5q936Ytfz9Cd6RwMs26bO-Jo1kr6Wm65r2uM9s-5GridmbcPq1lyMUyjiL98VG5AS4fw06NaeYn0L0S-ZjP6h9mGIHI91SfjFGQsMf_48xw5aY0_uEbYm9JCnvrePay0CpCOlHYRVajhd0d8TueWE5RJLawGoj7omvQ0zLRrmkY2nyDGQ","p":"5N3ZjckTe7WfdnQ7PEARx22ARnxYch2S3sRGI-ZNfKruS6Oh-O5GbXxbc3i-KsGQpCUpWB_8g5kFU1-3Gy3Emow6pxhybPEXvR5ZAZFnJjC0viaXdIVtKDQtXd5qx8TyALBIPCvgPBp6OU-Nds_CBcs20hDHPE2q4iGXvlFvwUk","q":"2XdHrhv-fj2DfOGgvmLkHzPyPF_O_CG7npC0MZrN_a04wEvSTHWKPSuZulxQ-0NYm8EU5i5AziAEEq85fn-KgVRpkkq5F5VK9WQ-ZgLq2WXc0bLYYIjbgLXZyE6QdWDFFoVsExLY948gOAAA_ZukUT6w_l9iGssMPjSGu87Szb0","dp":"a-li6-SUaC8x-hNB3t3CxEqQQivdNClXl-vpuoGbpZ2e8FE-TPZkhLkvEZor6FMOVSckgGXMlWwwQ6iM2KbS3aAjA6iWQ2HGNKi7hO6_ORWcE1B09z72Qg-gGHOH25u0E7kKxjxV5WECokUtSYkaTcsMlS3OE1P3r9nxB460Z-k","dq":"Y5zj1Lk2BhWfWWDxBMS_whtFZqpsYcoB60xVfjNvEDh8unkAx80_mW2TaW5IGhBrUk1LiXS-cqzvsK9bIrrBcyR7h2t7BXZ5c5aLjqbfdN3YHKZTv0RxZ6_lJn_2ZA4DuaE8NDB5-kwxcfVufr0As8aHxL1kbul7njLpVLYUkfE","qi":"sABb_Rt_e2lZgYPGb3P6Dy6bJgNaxMNhF8c1DjzZXaRK8jXMG-TMUVA1YaAAeNKhsOTdNPq-RymJr467kMEKcmf_SWYZHsVJORp41r5bMqjAzARWtE6ausnfZRjiJgy3vmxeH4x7dJviVG6mMn7UOsbh4xHUP0vwwy4ycXafdg"})";
const char kEcJwk[] = R"({"kty":"EC","crv":"P-256","x":"cscQZz30wm-fECfM0ubUmAxm3o0Nl-uJO79xsOu9tnc","y":"QqTJqcmDhkDMuFO6II3s_IsHSDRNzpHrMT3c_kT9D3M","d":"P2--OO0Bck7ZxTw97lL_hYNZlfxvFNqIcQ5mQATEuNg"})";

cjose_jwk_t *importJwk(const char *json)
{
    // A key that cannot be read comes back as null, without error details; Keys::get() tests all
    // four at once.
    return cjose_jwk_import(json, std::strlen(json), nullptr);
}

// The provider's keys, read once per test process.
struct Keys {
    // These handles live as long as the process and are shared by every provider, so code that
    // borrows one must not release it.
    cjose_jwk_t *rsa = nullptr;      // kid "rsa-1", RS256
    cjose_jwk_t *ec = nullptr;       // kid "ec-1", ES256
    cjose_jwk_t *ps = nullptr;       // kid "ps-1", PS256
    cjose_jwk_t *stranger = nullptr; // same kid as rsa, not in the set

    static const Keys &get()
    {
        // The lambda runs on the first call only, even with several threads. If it throws, the
        // static stays unset and the next call tries again.
        static Keys keys = [] {
            Keys k;
            k.rsa = importJwk(kRsaJwk);
            k.ps = importJwk(kPsJwk);
            k.stranger = importJwk(kStrangerJwk);
            k.ec = importJwk(kEcJwk);
            if (!k.rsa || !k.ps || !k.stranger || !k.ec)
                throw std::runtime_error("fake provider: key import failed");
            return k;
        }();
        return keys;
    }
};

// Adds "kid", "alg" and "use", which the key texts above lack, so that a client can pick the right
// key from the set.
Json publicJwk(cjose_jwk_t *jwk, const char *kid, const char *alg)
{
    // The false leaves out the private members; with true the key set would publish the signing
    // keys.
    char *text = cjose_jwk_to_json(jwk, false, nullptr);
    Json key = Json::parse(text);
    // The library hands over ownership of the text. The parsed JSON has its own copy by now.
    free(text);
    key["kid"] = kid;
    key["alg"] = alg;
    key["use"] = "sig";
    return key;
}

} // namespace

FakeIdentityProvider::FakeIdentityProvider(std::shared_ptr<Clock> clock, QObject *parent)
    : HttpsFakeServer("fake provider", parent), m_clock(std::move(clock))
{
    // Loads the keys here so that a bad one throws at construction and not in the middle of a
    // request.
    Keys::get();
}

// Gives a test an access token without the authorize and token steps. ticket() accepts it because
// it is in m_accessTokens.
QString FakeIdentityProvider::issueAccessToken()
{
    const QString token = randomText(32);
    m_accessTokens.append(token);
    m_secrets.append(token);
    m_lastAccessToken = token;
    return token;
}

// The stranger key is left out on purpose: a token signed with it names "rsa-1" but does not
// verify against the published key of that id.
Json FakeIdentityProvider::keySet() const
{
    const Keys &keys = Keys::get();
    return Json{{"keys", Json::array({publicJwk(keys.rsa, "rsa-1", "RS256"), publicJwk(keys.ec, "ec-1", "ES256"),
                                      publicJwk(keys.ps, "ps-1", "PS256")})}};
}

void FakeIdentityProvider::onRequest(QSslSocket *socket, const RecordedRequest &request)
{
    answer(socket, answerFor(request));
}

// Path and method must both match. A known path with another method, such as GET on /token, falls
// through to the 404 at the end.
LoopbackHttpServer::Reply FakeIdentityProvider::answerFor(const RecordedRequest &request)
{
    const QString path = request.path();
    if (path == QLatin1String("/.well-known/openid-configuration") && request.method == "GET") {
        Json document = {
            {"issuer", issuer().toStdString()},
            {"authorization_endpoint", (origin() + "/authorize").toStdString()},
            {"token_endpoint", (origin() + "/token").toStdString()},
            {"jwks_uri", (origin() + "/jwks").toStdString()},
            {"response_types_supported", {"code"}},
            {"subject_types_supported", {"public"}},
            {"id_token_signing_alg_values_supported", {"RS256", "ES256", "PS256"}},
            {"code_challenge_methods_supported", {"S256"}},
        };
        // Runs on the finished document just before it is written, so a test can change, add or
        // remove any field.
        if (knobs.editDiscovery)
            knobs.editDiscovery(document);
        return LoopbackHttpServer::json(knobs.discoveryStatus, QByteArray::fromStdString(document.dump()));
    }
    if (path == QLatin1String("/jwks") && request.method == "GET")
        return LoopbackHttpServer::json(knobs.keysStatus,
                                        knobs.keysBody.value_or(QByteArray::fromStdString(keySet().dump())));
    if (path == QLatin1String("/authorize") && request.method == "GET")
        return authorize(request);
    if (path == QLatin1String("/token") && request.method == "POST")
        return token(request);
    if (path == QLatin1String("/nakama/ticket") && request.method == "POST")
        return ticket(request);
    if (path == QLatin1String("/account/delete") && request.method == "GET")
        return LoopbackHttpServer::text(200, "<!doctype html><p>Delete your Tovel account?</p>", "text/html");
    return LoopbackHttpServer::json(404, R"({"error":"not_found"})");
}

// Checks only that the request has the form of a PKCE code request. The client id need only be
// present here; token() checks its value. A bad request gets a plain 400 and no redirect.
LoopbackHttpServer::Reply FakeIdentityProvider::authorize(const RecordedRequest &request)
{
    const QUrlQuery query = request.query();
    auto item = [&query](const char *name) { return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    if (item("response_type") != QLatin1String("code") || item("code_challenge_method") != QLatin1String("S256")
        || item("code_challenge").isEmpty() || item("client_id").isEmpty())
        return LoopbackHttpServer::text(400, "bad authorization request");
    QUrl redirect(item("redirect_uri"));
    QUrlQuery back;
    QString state = item("state");
    QString iss = issuer();
    // Only the Code case stores its code in m_codes. The codes of WrongState and WrongIssuer look
    // real, but token() answers them with "invalid_grant".
    switch (knobs.authorization) {
    case Authorization::Code: {
        const QString code = randomText();
        m_secrets.append(code);
        // token() compares the challenge, redirect address and client id with what the client
        // sends later, and copies the nonce into the ID token.
        m_codes.insert(code, {item("code_challenge"), item("nonce"), item("redirect_uri"), item("client_id")});
        back.addQueryItem(QStringLiteral("code"), code);
        break;
    }
    case Authorization::AccessDenied:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        break;
    case Authorization::ProviderError:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("server_error"));
        break;
    case Authorization::WrongState: {
        const QString code = randomText();
        back.addQueryItem(QStringLiteral("code"), code);
        state = QStringLiteral("another-state");
        break;
    }
    case Authorization::WrongIssuer: {
        const QString code = randomText();
        back.addQueryItem(QStringLiteral("code"), code);
        iss = QStringLiteral("https://idp.invalid");
        break;
    }
    }
    // State and issuer go back with errors too, so the client can match a refusal to its own
    // request.
    back.addQueryItem(QStringLiteral("state"), state);
    back.addQueryItem(QStringLiteral("iss"), iss);
    redirect.setQuery(back);
    LoopbackHttpServer::Reply reply;
    reply.status = 302;
    reply.headers.append({"Location", redirect.toString(QUrl::FullyEncoded).toUtf8()});
    return reply;
}

LoopbackHttpServer::Reply FakeIdentityProvider::token(const RecordedRequest &request)
{
    // Comes before the form is read, so a scripted status leaves the pending code unused and a
    // later request can still redeem it.
    if (knobs.tokenStatus) {
        LoopbackHttpServer::Reply reply = LoopbackHttpServer::json(*knobs.tokenStatus, R"({"error":"scripted"})");
        if (!knobs.tokenLocation.isEmpty())
            reply.headers.append({"Location", knobs.tokenLocation});
        return reply;
    }
    // Forms write a space as "+", which QUrlQuery leaves alone. The swap must come before
    // percent-decoding, or real plus signs would be lost: "a+b%2Bc" becomes "a b+c".
    const QUrlQuery form(QString::fromUtf8(request.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
    auto item = [&form](const char *name) { return form.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded); };
    auto refuse = [](const char *error) {
        return LoopbackHttpServer::json(400, QByteArray(R"({"error":")") + error + "\"}");
    };
    if (item("grant_type") != QLatin1String("authorization_code"))
        return refuse("unsupported_grant_type");
    const auto pending = m_codes.find(item("code"));
    if (pending == m_codes.end())
        return refuse("invalid_grant");
    // A copy, because the erase below destroys the entry. As the erase comes before the remaining
    // checks, a request with a wrong client, redirect address or verifier uses up the code as
    // well.
    const PendingCode code = *pending;
    m_codes.erase(pending); // one use only
    if (item("client_id") != code.clientId || item("client_id") != QLatin1String("tamsel"))
        return refuse("invalid_client");
    if (item("redirect_uri") != code.redirectUri)
        return refuse("invalid_grant");
    const QString verifier = item("code_verifier");
    m_secrets.append(verifier);
    // The S256 method: hash the verifier's characters as sent and encode the digest, which must
    // equal the challenge from the authorize request.
    const QString challenge = QString::fromLatin1(b64(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    // PKCE requires at least 43 characters, so a verifier of 42 is refused even when its hash
    // matches.
    if (verifier.size() < 43 || challenge != code.challenge)
        return refuse("invalid_grant");

    // Token times follow the injected clock, so a test that moves it moves them too. At second
    // 1000 the token gets "iat" 1000 and "exp" 1300.
    const qint64 now = m_clock->nowUtc().toSecsSinceEpoch();
    Json claims = {{"iss", issuer().toStdString()}, {"sub", "user-4711"}, {"aud", "tamsel"},
                   {"iat", now}, {"exp", now + 300}, {"nonce", knobs.nonce.value_or(code.nonce).toStdString()}};
    // Applied after the defaults and before signing, so the signature covers the changes. A null
    // removes the claim and any other value sets it: {"exp": null} gives a token without expiry,
    // {"aud": "x"} one for another audience.
    for (auto it = knobs.claimOverrides.begin(); it != knobs.claimOverrides.end(); ++it) {
        if (it->is_null())
            claims.erase(it.key());
        else
            claims[it.key()] = *it;
    }
    // A scripted token is recorded just like a random one, so ticket() accepts it too.
    const QString access = knobs.accessToken.value_or(randomText(32));
    m_lastAccessToken = access;
    m_accessTokens.append(access);
    m_secrets.append(access);
    Json answer = {{"access_token", access.toStdString()}, {"token_type", "Bearer"}, {"expires_in", 300}};
    if (!knobs.omitIdToken) {
        const QString idToken = signIdToken(claims);
        m_secrets.append(idToken);
        answer["id_token"] = idToken.toStdString();
    }
    return LoopbackHttpServer::json(200, QByteArray::fromStdString(answer.dump()));
}

QString FakeIdentityProvider::signIdToken(const Json &claims) const
{
    const Keys &keys = Keys::get();
    const std::string payload = claims.dump();
    const QString alg = knobs.alg;
    // An unsigned token keeps the dot after the payload, with an empty signature part behind it.
    // It needs no key, so the key and kid knobs have no effect here.
    if (alg == QLatin1String("none")) {
        Json header = {{"alg", "none"}, {"typ", "JWT"}};
        return QString::fromLatin1(b64(QByteArray::fromStdString(header.dump())) + '.'
                                   + b64(QByteArray::fromStdString(payload)) + '.');
    }
    // The default for RS256 and for any alg not named below; the header still carries the alg
    // exactly as the knob gives it.
    cjose_jwk_t *key = keys.rsa;
    QString kid = QStringLiteral("rsa-1");
    // Set only for a key made in this call. It is kept apart from `key`, so the release below can
    // never hit a shared key.
    cjose_jwk_t *owned = nullptr;
    if (alg == QLatin1String("ES256")) {
        key = keys.ec;
        kid = QStringLiteral("ec-1");
    } else if (alg == QLatin1String("PS256")) {
        key = keys.ps;
        kid = QStringLiteral("ps-1");
    } else if (alg == QLatin1String("HS256")) {
        // The classic confusion: the public key's text as an HMAC secret.
        const std::string secret = publicJwk(keys.rsa, "rsa-1", "RS256").dump();
        // The secret is the same text that /jwks shows for "rsa-1", since both come from
        // publicJwk() with equal arguments. The library copies the bytes, so the key outlives the
        // local string.
        owned = cjose_jwk_create_oct_spec(reinterpret_cast<const uint8_t *>(secret.data()), secret.size(), nullptr);
        key = owned;
    }
    // Comes after the kid is chosen, so the header still names the published key. The stranger is
    // an RSA key and cannot sign ES256; that pairing ends in the exception below.
    if (knobs.signWithStrangerKey)
        key = keys.stranger;
    cjose_header_t *header = cjose_header_new(nullptr);
    cjose_header_set(header, CJOSE_HDR_ALG, alg.toLatin1().constData(), nullptr);
    cjose_header_set(header, "typ", "JWT", nullptr);
    if (!knobs.omitKid)
        cjose_header_set(header, CJOSE_HDR_KID, knobs.kid.value_or(kid).toLatin1().constData(), nullptr);
    // Only signing reports its error, because an unusable pair of key and alg shows up there.
    cjose_err error{};
    cjose_jws_t *jws = cjose_jws_sign(key, header, reinterpret_cast<const uint8_t *>(payload.data()), payload.size(), &error);
    // The header and the temporary key are released before the result is tested, so the throw
    // leaks neither.
    cjose_header_release(header);
    if (owned)
        cjose_jwk_release(owned);
    if (!jws)
        throw std::runtime_error(std::string("fake provider: signing failed: ") + (error.message ? error.message : ""));
    const char *compact = nullptr;
    cjose_jws_export(jws, &compact, nullptr);
    // The exported text belongs to the signature object, so it has to be copied before that is
    // released.
    const QString token = QString::fromLatin1(compact);
    cjose_jws_release(jws);
    return token;
}

LoopbackHttpServer::Reply FakeIdentityProvider::ticket(const RecordedRequest &request)
{
    const QByteArray authorization = request.header("Authorization");
    // 7 is the length of "Bearer ". A token counts as valid when it is in m_accessTokens; its age
    // is not looked at.
    if (!authorization.startsWith("Bearer ") || !m_accessTokens.contains(QString::fromLatin1(authorization.mid(7))))
        return LoopbackHttpServer::json(401, R"({"error":"invalid_token"})");
    // Compared byte for byte, so even an added space gets the 400. The token is checked first: a
    // bad token with a bad body gets the 401.
    if (request.body != R"({"app_id":"tamsel"})")
        return LoopbackHttpServer::json(400, R"({"error":"invalid_request"})");
    // Stalls and raw answers apply only to requests that passed both checks above.
    if (knobs.ticketStall || knobs.ticketRaw) {
        LoopbackHttpServer::Reply reply;
        reply.stall = knobs.ticketStall;
        reply.raw = knobs.ticketRaw.value_or(QByteArray());
        return reply;
    }
    // A scripted body goes out as it is, and the knob's ticket is then not added to m_secrets.
    if (knobs.ticketBody)
        return LoopbackHttpServer::json(knobs.ticketStatus, *knobs.ticketBody);
    m_secrets.append(knobs.ticket);
    const Json body = {
        {"ticket", knobs.ticket.toStdString()},
        {"app_id", "tamsel"},
        {"expires_at", m_clock->nowUtc().addSecs(knobs.ticketExpiresInSeconds).toString(Qt::ISODate).toStdString()},
    };
    return LoopbackHttpServer::json(knobs.ticketStatus, QByteArray::fromStdString(body.dump()));
}

// ---- ScriptedBrowser

void ScriptedBrowser::install(ChannelRegistry &registry)
{
    // The registry may keep the handler after the browser is gone. The handler then throws the
    // same error as for an unknown method.
    QPointer<ScriptedBrowser> self(this);
    registry.setHandler(QString::fromLatin1(Channels::oidcBrowser),
                        [self](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                            if (!self || method != QLatin1String("openAuthorizationPage"))
                                throw ChannelError(QStringLiteral("unknown-method"), method);
                            const QUrl url(arguments.toMap().value(QStringLiteral("url")).toString());
                            // Recorded before the mode is looked at, so a refused page counts as
                            // opened too.
                            self->opened.append(url);
                            if (self->mode == Mode::Refuse)
                                co_return false;
                            // The task is not awaited: it runs to its first suspension and goes on
                            // after the handler has returned true, so the caller must not take
                            // true to mean that sign-in is done. In a mode not tested here the
                            // page is only recorded.
                            if (self->mode == Mode::Follow)
                                self->follow(url); // the browser goes on by itself
                            else if (self->mode == Mode::SignIn)
                                self->signIn(url);
                            co_return true;
                        });
}

// Suits a provider that redirects at once, without pages or cookies: one request, whose "Location"
// is taken as the callback address.
QCoro::Task<> ScriptedBrowser::follow(QUrl url)
{
    QPointer<ScriptedBrowser> self(this);
    HttpClient http;
    HttpRequest page;
    page.url = url;
    const HttpResponse provider = co_await http.send(page);
    // The browser can be destroyed while the request is under way, so members may be used only
    // after this test.
    if (!self)
        co_return;
    co_await sendCallback(QUrl(QString::fromUtf8(provider.header("Location"))));
}

// The address is taken by value because the coroutine can outlive the caller's temporary.
QCoro::Task<> ScriptedBrowser::sendCallback(QUrl redirect)
{
    QPointer<ScriptedBrowser> self(this);
    // Lets a test change what the app's listener receives, for instance the state or the code.
    if (editRedirect)
        redirect = editRedirect(redirect);
    HttpClient http;
    HttpRequest callback;
    callback.url = redirect;
    // A listener that refuses or drops the connection is a normal outcome: the error is swallowed,
    // the status and body stay as they were, and the walk still counts as finished.
    try {
        const HttpResponse answer = co_await http.send(callback);
        if (!self)
            co_return;
        self->callbackStatus = answer.status;
        self->callbackBody = answer.body;
    } catch (...) {
    }
    if (self)
        self->finished = true;
}

namespace {

QString decodeEntities(QString text)
{
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Must come last. The text "&amp;lt;" stands for "&lt;"; with the ampersand first it would be
    // decoded twice, to "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString attribute(const QString &tag, const QString &name)
{
    // The leading whitespace keeps "name" from matching inside "data-name". Only double-quoted
    // values are found; a missing attribute gives an empty string.
    const QRegularExpression pattern(QStringLiteral("\\s%1\\s*=\\s*\"([^\"]*)\"").arg(name),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(tag);
    return match.hasMatch() ? decodeEntities(match.captured(1)) : QString();
}

// The page's first form as a person would fill it in: hidden fields as they
// are, any login and password typed.
std::optional<std::pair<QString, QUrlQuery>> fillFirstForm(const QString &html, const QString &login)
{
    // The lazy middle part stops at the first closing tag, and the dot has to match line breaks
    // because a form spans several lines.
    static const QRegularExpression formPattern(QStringLiteral("<form\\b([^>]*)>(.*?)</form>"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression inputPattern(QStringLiteral("<input\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const auto form = formPattern.match(html);
    // Only the first form counts: if it does not use POST, later ones are not tried.
    if (!form.hasMatch() || attribute(form.captured(1), QStringLiteral("method")).toLower() != QLatin1String("post"))
        return std::nullopt;
    QUrlQuery fields;
    for (auto it = inputPattern.globalMatch(form.captured(2)); it.hasNext();) {
        const QString input = it.next().captured(0);
        const QString name = attribute(input, QStringLiteral("name"));
        const QString type = attribute(input, QStringLiteral("type")).toLower();
        // Browsers do not send inputs without a name, such as a plain submit button.
        if (name.isEmpty())
            continue;
        // An input without a type has an empty one here and gets the login, like a text field.
        if (type == QLatin1String("password"))
            fields.addQueryItem(name, QStringLiteral("any-password"));
        else if (type == QLatin1String("hidden"))
            fields.addQueryItem(name, attribute(input, QStringLiteral("value")));
        else
            fields.addQueryItem(name, login);
    }
    // The action is returned as written, so it may be relative or empty; signIn() resolves it
    // against the page's address.
    return std::make_pair(attribute(form.captured(1), QStringLiteral("action")), fields);
}

} // namespace

// Walks real login pages: it follows redirects, keeps cookies and submits each page's first form
// until a redirect points at the app's listener.
QCoro::Task<> ScriptedBrowser::signIn(QUrl url)
{
    QPointer<ScriptedBrowser> self(this);
    // The listener's address comes from the authorization URL itself, so the walk knows where to
    // stop.
    const QUrl listener(QUrlQuery(url).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    HttpClient http;
    QNetworkCookieJar cookies;
    HttpRequest request;
    request.url = url;
    // The limit ends endless redirects or a login page that keeps coming back. Each redirect and
    // each submitted form takes one step.
    for (int step = 0; step < 16; ++step) {
        QByteArrayList sent;
        // The jar picks the cookies that fit the address, and they travel in one header, such as
        // "a=1; b=2".
        for (const QNetworkCookie &cookie : cookies.cookiesForUrl(request.url))
            sent.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        if (!sent.isEmpty())
            request.headers.append({QByteArray("Cookie"), sent.join("; ")});
        HttpResponse response;
        try {
            response = co_await http.send(request);
        } catch (...) {
            // A failed request ends the walk, and the code after the loop still marks it finished.
            break;
        }
        if (!self)
            co_return;
        QList<QNetworkCookie> received;
        for (const auto &[name, value] : std::as_const(response.headers)) {
            if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
                received += QNetworkCookie::parseCookies(value);
        }
        // Stored under the address that answered, so this must come before the request is replaced
        // below.
        cookies.setCookiesFromUrl(received, request.url);

        // Kept because the reset in the next line clears the address, and relative redirects and
        // form actions are resolved against it.
        const QUrl here = request.url;
        // A fresh request drops the method, body and headers of the last step, so a redirect after
        // a submitted form does not send the form again.
        request = HttpRequest{};
        if (response.status >= 300 && response.status < 400) {
            const QUrl next = here.resolved(QUrl(QString::fromUtf8(response.header("Location"))));
            // Compared without query and fragment, because the provider adds code and state to the
            // address. The last hop goes through sendCallback(), which applies editRedirect,
            // records the answer and sets finished.
            if (next.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == listener) {
                co_await sendCallback(next);
                co_return;
            }
            request.url = next;
            continue;
        }
        const auto form = fillFirstForm(QString::fromUtf8(response.body), login);
        // An error page, or one without a usable form, ends the walk.
        if (response.status != 200 || !form)
            break;
        request.method = "POST";
        request.url = here.resolved(QUrl(form->first));
        request.headers.append({QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")});
        request.body = form->second.toString(QUrl::FullyEncoded).toUtf8();
        // Recorded before it is sent, so the form is listed even when that request fails.
        self->submittedForms.append(form->second);
    }
    // Reached when the walk stopped short of the listener: finished is set, but callbackStatus and
    // callbackBody are untouched.
    if (self)
        self->finished = true;
}
