// oidc-provider on 127.0.0.1 over TLS, for the interoperability test.
// Usage: node provider.mjs <cert.pem> <key.pem> <redirect_uri> [slash]
// With "slash" the issuer is published as the origin followed by "/".
// Prints "issuer <issuer>" once it answers; exits when stdin closes, so a
// test that dies does not leave it behind.
import { generateKeyPairSync, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:https';

import Provider from 'oidc-provider';

const [certFile, keyFile, redirectUri, issuerForm] = process.argv.slice(2);
if (!certFile || !keyFile || !redirectUri) {
  console.error('usage: node provider.mjs <cert.pem> <key.pem> <redirect_uri> [slash]');
  process.exit(2);
}

const { privateKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
const signingKey = {
  ...privateKey.export({ format: 'jwk' }),
  kid: randomBytes(8).toString('hex'),
  alg: 'RS256',
  use: 'sig',
};

const server = createServer({ cert: readFileSync(certFile), key: readFileSync(keyFile) });
server.listen(0, '127.0.0.1', () => {
  const { port } = server.address();
  const issuer = `https://127.0.0.1:${port}` + (issuerForm === 'slash' ? '/' : '');
  const provider = new Provider(issuer, {
    clients: [{
      client_id: 'tamsel',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      grant_types: ['authorization_code'],
      response_types: ['code'],
      redirect_uris: [redirectUri],
    }],
    jwks: { keys: [signingKey] },
    cookies: { keys: [randomBytes(32).toString('hex')] },
    pkce: { required: () => true },
    features: { devInteractions: { enabled: true } },
  });
  server.on('request', provider.callback());
  console.log(`issuer ${issuer}`);
});

process.stdin.on('end', () => process.exit(0));
process.stdin.resume();
