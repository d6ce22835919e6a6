#pragma once
// The random source the companion's motion draws from: uniform reals in [0, 1)
// and uniform choices. Tests install a scripted one; the program uses a seeded
// Mersenne Twister.

#include <cstddef>
#include <memory>

namespace orv {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double uniform() = 0;                   // in [0, 1)
  virtual std::size_t choice(std::size_t n) = 0;  // in [0, n), n > 0
};

std::unique_ptr<RandomSource> make_random_source();

}  // namespace orv
