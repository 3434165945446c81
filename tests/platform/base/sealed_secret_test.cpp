// The stream cipher against its published test vector, and sealed secrets: they come
// back only with the user's own key, and the key file is private.
#include "platform/base/sealed_secret.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/chacha20.h"
#include "scratch_folder.h"

namespace platform {
namespace {

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
  return out;
}

// RFC 8439, 2.4.2: 114 bytes over two blocks and a part of a third.
TEST(ChaCha20, EncryptsTheRfcTestVector) {
  ChaChaKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i);
  const ChaChaNonce nonce{0, 0, 0, 0, 0, 0, 0, 0x4a, 0, 0, 0, 0};
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
      "be it.";
  const std::string sealed = ChaCha20(key, nonce, 1, plain);
  EXPECT_EQ(Hex(sealed),
            "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0bf91b65c5524733ab8f593dabcd62b3571639d6"
            "24e65152ab8f530c359f0861d807ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab77937365af90bbf74a3"
            "5be6b40b8eedf2785e42874d");
  EXPECT_EQ(ChaCha20(key, nonce, 1, sealed), plain);
}

class SealedSecretTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("BRIMVALE_CONFIG", (dir_ / "config").c_str(), 1); }
  std::string KeyFile() const { return dir_ / "config/BRIMVALE.KEY"; }

  SavedEnvironment environment_{"BRIMVALE_CONFIG"};
  ScratchFolder dir_;
};

TEST_F(SealedSecretTest, SecretsComeBackOnlyWithTheUsersKey) {
  const std::string secret = "pa55 w\xF6rd = \"quoted\" ;";
  const std::optional<std::string> first = SealSecret(secret);
  const std::optional<std::string> second = SealSecret(secret);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);  // a fresh nonce each time
  EXPECT_EQ(first->find("pa55"), std::string::npos);
  EXPECT_EQ(UnsealSecret(*first), secret);
  EXPECT_EQ(UnsealSecret(*second), secret);
  struct stat st {};
  ASSERT_EQ(::stat(KeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  // Damaged values and foreign shapes give nothing.
  std::string flipped = *first;
  flipped[flipped.find(':', 2) + 3] ^= 1;
  for (const std::string& bad : {flipped, std::string("pa55"), std::string("1:00:00"), std::string(""),
                                 first->substr(0, first->size() - 1), std::string("2") + first->substr(1)})
    EXPECT_EQ(UnsealSecret(bad), std::nullopt) << bad;

  // A key readable by others is not trusted, nor one made afresh.
  ASSERT_EQ(::chmod(KeyFile().c_str(), 0644), 0);
  EXPECT_EQ(UnsealSecret(*first), std::nullopt);
  EXPECT_EQ(SealSecret(secret), std::nullopt);
  ASSERT_EQ(::unlink(KeyFile().c_str()), 0);
  const std::optional<std::string> third = SealSecret(secret);
  ASSERT_TRUE(third);
  EXPECT_EQ(UnsealSecret(*first), std::nullopt);
  EXPECT_EQ(UnsealSecret(*third), secret);
}

// Without a key to trust nothing is sealed, and the reason names the key file and
// what is wrong with it.
TEST_F(SealedSecretTest, AKeyFileNotToTrustIsNamedWithItsFault) {
  ASSERT_TRUE(SealSecret("first"));  // makes the key file
  struct Case {
    mode_t mode;
    std::string why;
  };
  const Case cases[] = {
      {0644, "The key file " + KeyFile() + " has mode 0644; it must have mode 0600."},
      {0640, "The key file " + KeyFile() + " has mode 0640; it must have mode 0600."},
      {0604, "The key file " + KeyFile() + " has mode 0604; it must have mode 0600."},
      {0600, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(KeyFile().c_str(), c.mode), 0);
    std::string why = "stale";
    EXPECT_EQ(SealSecret("secret", why).has_value(), c.why.empty()) << std::oct << c.mode;
    EXPECT_EQ(why, c.why);
  }
  ASSERT_EQ(::truncate(KeyFile().c_str(), 5), 0);
  std::string why;
  EXPECT_FALSE(SealSecret("secret", why));
  EXPECT_EQ(why, "The key file " + KeyFile() + " is damaged: it does not hold a key.");
  // A link is never followed to a key elsewhere.
  ASSERT_EQ(::rename(KeyFile().c_str(), (KeyFile() + ".old").c_str()), 0);
  ASSERT_EQ(::symlink((KeyFile() + ".old").c_str(), KeyFile().c_str()), 0);
  EXPECT_FALSE(SealSecret("secret", why));
  EXPECT_EQ(why, "The key file " + KeyFile() + " is not a plain file.");
}

}  // namespace
}  // namespace platform
