namespace fq {}
