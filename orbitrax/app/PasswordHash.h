#pragma once
// A password kept as a salted, slow hash, never as its text: "pbkdf2-sha256$ITERATIONS$SALT$HASH"
// (PBKDF2 with HMAC-SHA-256, RFC 8018; salt and hash in lower-case hex). The calibration password is one:
// the registry holds its hash, and what the user types is hashed and compared.
//
// A stored form for a new password:
//   python3 -c 'import hashlib,os,sys; s=os.urandom(16); p=sys.argv[1].encode();
//     print("pbkdf2-sha256$100000$"+s.hex()+"$"+hashlib.pbkdf2_hmac("sha256",p,s,100000).hex())' NEWPASSWORD

#include <string>

// The stored form of the calibration password as the instrument is delivered.
constexpr char kDefaultCalibrationPasswordHash[] =
    "pbkdf2-sha256$100000$4f7262697472617843616c6962726174$"
    "4666e5f66951fa9c61aa5742ea412b8ef19cb3db99716fcf377fb0b0ed8e8ab6";

// True when `typed` hashes to `stored`. A stored form that cannot be read matches nothing.
bool PasswordMatches(const std::string& typed, const std::string& stored);

// The stored form of `password` with the given salt (bytes) and iterations; empty when it cannot be made.
std::string HashPassword(const std::string& password, const std::string& salt, int iterations);
