#pragma once

// A stream buffer whose storage fails on the first read: its underflow
// throws std::runtime_error("device gone"). An istream over it without
// exceptions shows only the bad state; with badbit exceptions the error
// comes out of the read.

#include <stdexcept>
#include <streambuf>

namespace qv::test {

class FailingBuffer : public std::streambuf {
 protected:
  int_type underflow() override { throw std::runtime_error("device gone"); }
};

}  // namespace qv::test
