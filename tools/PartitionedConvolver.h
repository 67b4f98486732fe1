// tools/PartitionedConvolver.h — convolution with a long response, in partitions of equal
// length (uniformly partitioned overlap-save). A frame costs a share of two transforms and a
// product per partition instead of a product per tap, so that the loopback simulator keeps
// pace with the server for a response of thousands of taps also on a busy machine. No delay
// is added: each chunk's output is ready when its input is. Everything is allocated at
// construction; Process allocates nothing.
#pragma once

#include "dsp/Fft.h"

#include <algorithm>
#include <vector>

class PartitionedConvolver {
public:
    // `partition`: a power of two, the chunk that Process takes at a time.
    PartitionedConvolver(const std::vector<float>& response, int partition)
        : p_(partition), n_(2 * partition),
          count_(std::max<int>(1, static_cast<int>((response.size() + partition - 1) / partition))),
          spectra_(static_cast<std::size_t>(count_) * n_, 0.0f), inputs_(spectra_.size(), 0.0f),
          window_(n_, 0.0f), sum_(n_, 0.0f)
    {
        for (int k = 0; k < count_; ++k) {
            float* spectrum = &spectra_[static_cast<std::size_t>(k) * n_];
            for (int i = 0; i < p_; ++i) {
                const std::size_t tap = static_cast<std::size_t>(k) * p_ + i;
                spectrum[i] = tap < response.size() ? response[tap] : 0.0f;
            }
            RealFft(spectrum, n_);
            // The forward transform scales by 1/n: undone once here, so that the product of two
            // spectra transforms back to the convolution itself.
            for (int i = 0; i < n_; ++i) spectrum[i] *= static_cast<float>(n_);
        }
    }

    int Partition() const { return p_; }

    // Convolves `frames` input samples, a multiple of the partition, into `out` (which may be
    // `in`), continuing from the input of the calls before.
    void Process(const float* in, float* out, int frames)
    {
        for (int start = 0; start < frames; start += p_) {
            // The window holds the previous chunk and this one; its spectrum joins the line of
            // the last `count_` windows' spectra, the newest first.
            std::copy(window_.begin() + p_, window_.end(), window_.begin());
            std::copy(in + start, in + start + p_, window_.begin() + p_);
            newest_ = newest_ == 0 ? count_ - 1 : newest_ - 1;
            float* spectrum = &inputs_[static_cast<std::size_t>(newest_) * n_];
            std::copy(window_.begin(), window_.end(), spectrum);
            RealFft(spectrum, n_);

            std::fill(sum_.begin(), sum_.end(), 0.0f);
            for (int k = 0; k < count_; ++k) {
                const float* x = &inputs_[static_cast<std::size_t>((newest_ + k) % count_) * n_];
                const float* h = &spectra_[static_cast<std::size_t>(k) * n_];
                sum_[0] += x[0] * h[0];  // DC and half the rate are real
                sum_[1] += x[1] * h[1];
                for (int i = 2; i < n_; i += 2) {
                    sum_[i] += x[i] * h[i] - x[i + 1] * h[i + 1];
                    sum_[i + 1] += x[i] * h[i + 1] + x[i + 1] * h[i];
                }
            }
            RealIfft(sum_.data(), n_);
            // The first half wrapped around the circle; the second is this chunk's output.
            std::copy(sum_.begin() + p_, sum_.end(), out + start);
        }
    }

private:
    int p_;
    int n_;
    int count_;
    std::vector<float> spectra_;  // the response's partitions, transformed
    std::vector<float> inputs_;   // the last count_ windows, transformed (a ring)
    int newest_ = 0;
    std::vector<float> window_;
    std::vector<float> sum_;
};
