/* Quarrow : Ironmire symbolic names for the data files */
