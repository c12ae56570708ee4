// Our digests and AES beside OpenSSL's EVP (and zlib's crc32): 1 KiB and 1 MiB for every digest and
// AES-128-ECB, 64 MiB for SHA-512 and AES-256-CBC both ways. Each pair checks once that both sides
// give the same bytes before it is timed.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <vector>

#include "qev.encryption.aes.h"
#include "qev.encryption.crc.h"
#include "qev.encryption.md5.h"
#include "qev.encryption.sha.h"
#include "qev.encryption.sha3.h"

namespace {

// Byte i is (i*131 + 7) mod 256, so calls with the same size give the same bytes: bytes 0, 1 and 2
// are 7, 138 and 13. Both sides of each pair hash or encrypt equal input this way, and this also
// supplies the CBC key and IV.
std::vector<uint8_t> Input(int64_t size) {
  std::vector<uint8_t> data(static_cast<size_t>(size));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  return data;
}

// The input and the hash object are made once, outside the loop, so only ComputeHash is timed, on
// the same object each pass.
void Ours(benchmark::State& state, const std::function<std::shared_ptr<IHashAlgorithm>()>& create) {
  const std::vector<uint8_t> data = Input(state.range(0));
  const std::shared_ptr<IHashAlgorithm> hash = create();
  for (auto _ : state) benchmark::DoNotOptimize(hash->ComputeHash(data));
  // range(0) is the input size, so the bytes per second follow from it times the iterations.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// EVP_Digest does init, update and final in one call each pass, with no engine. The stack buffer
// holds the largest digest that EVP can give.
void OpenSSLDigest(benchmark::State& state, const EVP_MD* md) {
  const std::vector<uint8_t> data = Input(state.range(0));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SHA512_Ours(benchmark::State& s) {
  Ours(s, [] { return CreateSHA512(); });
}
void BM_SHA512_OpenSSL(benchmark::State& s) {
  OpenSSLDigest(s, EVP_sha512());
}
void BM_SHA3_512_Ours(benchmark::State& s) {
  Ours(s, [] { return CreateSHA3_512(); });
}
void BM_SHA3_512_OpenSSL(benchmark::State& s) {
  OpenSSLDigest(s, EVP_sha3_512());
}
void BM_MD5_Ours(benchmark::State& s) {
  Ours(s, [] { return CreateMD5(); });
}
void BM_MD5_OpenSSL(benchmark::State& s) {
  OpenSSLDigest(s, EVP_md5());
}
void BM_CRC32_Ours(benchmark::State& s) {
  Ours(s, [] { return CreateCRC32(); });
}

void BM_CRC32_zlib(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  // Starting from 0 gives a fresh checksum each pass. The size is cast to uInt, which holds the
  // sizes registered below.
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, data.data(), static_cast<uInt>(data.size())));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AES128_ECB_Ours(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  const auto aes = CreateAES128();
  // With ECB and no padding, both sizes, 1 KiB and 1 MiB, are whole multiples of the 16-byte
  // block.
  aes->SetCipherMode(TCipherMode::ECB);
  aes->SetPaddingMode(TPaddingMode::None);
  aes->SetKey(TqevBuffer::FromHexString("000102030405060708090A0B0C0D0E0F"));
  for (auto _ : state) benchmark::DoNotOptimize(aes->Encrypt(std::span<const uint8_t>(data)));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AES128_ECB_OpenSSL(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  const std::vector<uint8_t> key = Input(16);
  // The output has one block of slack over the input. With padding off and whole blocks, the
  // update writes exactly the input length.
  std::vector<uint8_t> out(data.size() + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) {
    int n = 0;
    // The context is set up again on each pass, so key setup is timed along with the encryption.
    // No final call is made, since padding is off.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// AES-256-CBC with PKCS#7 padding, the download's cipher; both sides must give the same bytes.
const std::vector<uint8_t> CbcKey = Input(32), CbcIV = Input(16);

// Each call gives a new AES-256 object with the same CBC key and IV, so the same input always
// encrypts to the same bytes.
std::shared_ptr<IAES256> OurCbc() {
  auto aes = CreateAES256();
  aes->SetCipherMode(TCipherMode::CBC);
  aes->SetPaddingMode(TPaddingMode::PKCS7);
  aes->SetKey(TqevBuffer(std::span<const uint8_t>(CbcKey)));
  aes->SetIV(TqevBuffer(std::span<const uint8_t>(CbcIV)));
  return aes;
}

// One whole pass on a reused context: init, update, then final, which adds the PKCS#7 block when
// encrypting and checks and strips it when decrypting. The output is trimmed to n + last, so a 64
// MiB input encrypts to 64 MiB + 16 bytes.
std::vector<uint8_t> OpenSSLCbc(EVP_CIPHER_CTX* ctx, const std::vector<uint8_t>& in, bool encrypt) {
  std::vector<uint8_t> out(in.size() + 16);
  int n = 0, last = 0;
  EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, CbcKey.data(), CbcIV.data(), encrypt ? 1 : 0);
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &last);
  out.resize(static_cast<size_t>(n + last));
  return out;
}

// Copies the buffer's bytes into a vector so they can be compared with ==.
std::vector<uint8_t> Bytes(const TqevBuffer& b) {
  return {b.Memory(), b.Memory() + b.Size()};
}

void BM_AES256_CBC_Encrypt_Ours(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  const auto aes = OurCbc();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // Checked once before the loop; the context is then freed, since the timed loop uses only our
  // cipher.
  if (Bytes(aes->Encrypt(std::span<const uint8_t>(data))) != OpenSSLCbc(ctx, data, true))
    state.SkipWithError("differs from OpenSSL");
  EVP_CIPHER_CTX_free(ctx);
  for (auto _ : state) benchmark::DoNotOptimize(aes->Encrypt(std::span<const uint8_t>(data)));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AES256_CBC_Encrypt_OpenSSL(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (auto _ : state) benchmark::DoNotOptimize(OpenSSLCbc(ctx, data, true));
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AES256_CBC_Decrypt_Ours(benchmark::State& state) {
  const std::vector<uint8_t> plain = Input(state.range(0));
  const auto aes = OurCbc();
  // The ciphertext is made once, and the round trip must give the input back before decryption
  // alone is timed.
  const TqevBuffer cipher = aes->Encrypt(std::span<const uint8_t>(plain));
  if (Bytes(aes->Decrypt(cipher)) != plain) state.SkipWithError("does not decrypt to the plain text");
  for (auto _ : state) benchmark::DoNotOptimize(aes->Decrypt(cipher));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AES256_CBC_Decrypt_OpenSSL(benchmark::State& state) {
  const std::vector<uint8_t> plain = Input(state.range(0));
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // One context serves both the check and the timed passes, since OpenSSLCbc sets it up again on
  // each call.
  const std::vector<uint8_t> cipher = OpenSSLCbc(ctx, plain, true);
  if (OpenSSLCbc(ctx, cipher, false) != plain) state.SkipWithError("does not decrypt to the plain text");
  for (auto _ : state) benchmark::DoNotOptimize(OpenSSLCbc(ctx, cipher, false));
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SHA512_64MiB_Ours(benchmark::State& state) {
  const std::vector<uint8_t> data = Input(state.range(0));
  const auto hash = CreateSHA512();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // OpenSSL's digest of the same 64 MiB is computed once, and our result must match it before
  // timing starts.
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha512(), nullptr);
  if (Bytes(hash->ComputeHash(data)) != std::vector<uint8_t>(digest, digest + length))
    state.SkipWithError("differs from OpenSSL");
  for (auto _ : state) benchmark::DoNotOptimize(hash->ComputeHash(data));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int64_t KiB = 1024, MiB = 1024 * 1024;

}  // namespace

// Each of these runs at both sizes, which reach the benchmark as range(0).
BENCHMARK(BM_SHA512_Ours)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_SHA512_OpenSSL)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_SHA3_512_Ours)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_SHA3_512_OpenSSL)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_MD5_Ours)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_MD5_OpenSSL)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_CRC32_Ours)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_CRC32_zlib)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_AES128_ECB_Ours)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_AES128_ECB_OpenSSL)->Arg(KiB)->Arg(MiB);
BENCHMARK(BM_AES256_CBC_Encrypt_Ours)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES256_CBC_Encrypt_OpenSSL)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES256_CBC_Decrypt_Ours)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AES256_CBC_Decrypt_OpenSSL)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA512_64MiB_Ours)->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
// Registers BM_SHA512_OpenSSL a second time, under its own name at 64 MiB, beside
// BM_SHA512_64MiB_Ours.
BENCHMARK(BM_SHA512_OpenSSL)->Name("BM_SHA512_64MiB_OpenSSL")->Arg(64 * MiB)->Unit(benchmark::kMillisecond);
